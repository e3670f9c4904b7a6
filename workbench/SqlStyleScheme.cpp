/*
 * Keeps one QsciLexerSQL as the store of the program's SQL styles and options, filled from the
 * built-in INI resource, from the user's settings or from an edited copy. The styles pass through
 * the lexer's own readSettings and writeSettings under one prefix, and the options pass through
 * the kOptions table of getter and setter pairs. Each method that changes the stored styles emits
 * Changed, so the objects connected to it can take the new styles.
 */
#include "SqlStyleScheme.h"

#include "Glob.h"

#include <QSettings>
#include <Qsci/qscilexersql.h>

// The built-in scheme is a resource of the static widget library; register it before first use.
static void InitSchemeResource() { Q_INIT_RESOURCE(workbench); }

namespace {

// Where the lexer's own reader and writer put the styles ("<prefix>/SQL/style<n>/...").
constexpr const char* kStylePrefix = "/Scintilla";
// The lexer does not store its options itself; they sit beside the styles.
const QString kOptionGroup = "Scintilla/SQL/options/";
// The highest style number StyleNumbers asks the lexer about.
constexpr int kHighestStyle = 127;

// Pairs an option's settings key with the lexer's getter and setter, so that storing, reading and
// copying all walk the same list.
struct LexerOption {
  const char* key;
  bool (QsciLexerSQL::*get)() const;
  void (QsciLexerSQL::*set)(bool);
};

const LexerOption kOptions[] = {
    {"foldcomments", &QsciLexerSQL::foldComments, &QsciLexerSQL::setFoldComments},
    {"foldcompact", &QsciLexerSQL::foldCompact, &QsciLexerSQL::setFoldCompact},
    {"backslashescapes", &QsciLexerSQL::backslashEscapes, &QsciLexerSQL::setBackslashEscapes},
    {"dottedwords", &QsciLexerSQL::dottedWords, &QsciLexerSQL::setDottedWords},
    {"foldatelse", &QsciLexerSQL::foldAtElse, &QsciLexerSQL::setFoldAtElse},
    {"foldonlybegin", &QsciLexerSQL::foldOnlyBegin, &QsciLexerSQL::setFoldOnlyBegin},
    {"hashcomments", &QsciLexerSQL::hashComments, &QsciLexerSQL::setHashComments},
    {"quotedidentifiers", &QsciLexerSQL::quotedIdentifiers, &QsciLexerSQL::setQuotedIdentifiers},
};

}  // namespace

TSqlStyleScheme::TSqlStyleScheme(QObject* parent)
    : QObject(parent), styles_(std::make_unique<QsciLexerSQL>()) {
  LoadBuiltIn();
}

TSqlStyleScheme::~TSqlStyleScheme() = default;

void TSqlStyleScheme::LoadBuiltIn() {
  InitSchemeResource();
  // The built-in scheme is read as an INI file from the resource path, in the same layout as the
  // user's settings.
  QSettings builtIn(":/workbench/SqlScheme.ini", QSettings::IniFormat);
  Read(builtIn);
  emit Changed();
}

void TSqlStyleScheme::StylesFromRegistry() {
  QSettings& settings = SettingsKey();
  // The lexer's reader takes a missing colour as black, so only a complete stored scheme is read.
  if (!settings.contains("Scintilla/SQL/style0/color")) return;
  Read(settings);
  emit Changed();
}

void TSqlStyleScheme::StylesToRegistry() const {
  QSettings& settings = SettingsKey();
  styles_->writeSettings(settings, kStylePrefix);
  for (const LexerOption& option : kOptions)
    settings.setValue(kOptionGroup + option.key, (styles_.get()->*option.get)());
  // sync writes the values out now instead of when the settings object is next flushed.
  settings.sync();
}

void TSqlStyleScheme::TakeStyles(const QsciLexerSQL& edited) {
  CopyStyles(edited, *styles_);
  emit Changed();
}


std::vector<int> TSqlStyleScheme::StyleNumbers(const QsciLexerSQL& lexer) {
  std::vector<int> numbers;
  // A style counts only when the lexer gives it a description, so unused numbers up to
  // kHighestStyle are left out.
  for (int style = 0; style <= kHighestStyle; ++style)
    if (!lexer.description(style).isEmpty()) numbers.push_back(style);
  return numbers;
}

void TSqlStyleScheme::CopyStyles(const QsciLexerSQL& from, QsciLexerSQL& to) {
  // The qualified calls reach the lexer-wide defaults that take no style argument.
  to.setDefaultColor(from.QsciLexer::defaultColor());
  to.setDefaultPaper(from.QsciLexer::defaultPaper());
  to.setDefaultFont(from.QsciLexer::defaultFont());
  for (int style : StyleNumbers(from)) {
    to.setColor(from.color(style), style);
    to.setPaper(from.paper(style), style);
    to.setFont(from.font(style), style);
    to.setEolFill(from.eolFill(style), style);
  }
  // Options are copied after the styles, through the same table that Read and StylesToRegistry
  // use.
  for (const LexerOption& option : kOptions) (to.*option.set)((from.*option.get)());
}

void TSqlStyleScheme::Read(QSettings& settings) {
  styles_->readSettings(settings, kStylePrefix);
  for (const LexerOption& option : kOptions) {
    QVariant value = settings.value(kOptionGroup + option.key);
    // A key that is missing from the settings leaves that option as it was.
    if (value.isValid()) (styles_.get()->*option.set)(value.toBool());
  }
}
