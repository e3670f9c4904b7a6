// The widgets of TfrmTestData: the frame, its four pages and the column page's detail sheets.
#include "TestData.h"

#include "SqlEditor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the Qt object name and hands back the same pointer with its exact type, so a widget can be
// created, named and stored in a member in one expression.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// Every descriptive text on the pages goes through here, so long sentences wrap inside their
// layout cell instead of widening the window.
QLabel* Text(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

// Builds the large checkable choice buttons. Checkable means they stay down once clicked, and a
// QButtonGroup or a handler decides which one is down.
QToolButton* SpeedButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = Named(new QToolButton(parent), name);
  button->setText(text);
  button->setCheckable(true);
  button->setMinimumSize(64, 28);
  return button;
}

// The "..." button that opens a chooser for the edit beside it.
QToolButton* PickerButton(const char* name, const QString& hint, QWidget* parent) {
  // Returns a named "..." tool button. The caller connects its click to the chooser.
  auto* button = Named(new QToolButton(parent), name);
  button->setText("...");
  button->setToolTip(hint);
  return button;
}

// The returned row has no parent yet. It is owned once QFormLayout::addRow takes it as the field
// of a row.
QHBoxLayout* EditWithPicker(QLineEdit* edit, QToolButton* picker) {
  auto* row = new QHBoxLayout;
  row->addWidget(edit);
  row->addWidget(picker);
  return row;
}

// Typed characters above code 32 must be digits; `maxDigits` 0 means any number of them.
void DigitsOnly(QLineEdit* edit, int maxDigits = 0) {
  // QRegularExpressionValidator matches the whole text, so with maxDigits 3, "12" and "999" pass
  // and a fourth digit is refused. An empty edit also passes, because {0,n} and * allow zero
  // digits.
  const QString pattern = maxDigits > 0 ? QString("\\d{0,%1}").arg(maxDigits) : QString("\\d*");
  // The validator is parented to the edit, so it is deleted with the edit.
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

// Appends the new page to the stack, so the order of Sheet calls in buildDetailSheets fixes each
// sheet's index. tbRandom is 0, tbIntFormat 1, and so on through tbPKDate at 10.
QWidget* Sheet(const char* name, QStackedWidget* stack) {
  auto* sheet = Named(new QWidget(stack), name);
  stack->addWidget(sheet);
  return sheet;
}

}  // namespace

// Builds the whole frame: table title on top, a fixed-width side panel and the page stack with
// navigation buttons below it, and a three-panel status bar at the bottom. The four page builders
// run from here in page order.
void TfrmTestData::buildForm() {
  setWindowTitle("Test data generation");
  // Sets only the starting size; the layouts below still let the user resize the window.
  resize(613, 427);
  lblTableName = Named(new QLabel(this), "lblTableName");
  QFont bold("Arial");
  bold.setBold(true);
  lblTableName->setFont(bold);

  lstMain = Named(new QListWidget(this), "lstMain");
  lstMain->setFont(QFont("Arial"));
  // Runs after lstMain exists and before the list is placed in the side stack.
  installColumnList();
  imgMain = Named(new QLabel(this), "imgMain");
  imgMain->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(96, 96));
  imgMain->setAlignment(Qt::AlignCenter);
  // The side panel is a stack: imgMain is added first (index 0) and lstMain second (index 1). A
  // QStackedWidget shows its first widget, so the picture is visible at start.
  auto* left = new QStackedWidget(this);
  left->setFixedWidth(170);
  left->addWidget(imgMain);
  left->addWidget(lstMain);
  connect(lstMain, &QListWidget::itemClicked, this, &TfrmTestData::lstMainClick);
  connect(lstMain, &QListWidget::itemDoubleClicked, this, &TfrmTestData::lstMainDblClick);

  // Page order in pgcMain is first 0, format 1, option 2, final 3. The lambda below and the page
  // index both rely on this order.
  pgcMain = Named(new QStackedWidget(this), "pgcMain");
  pgcMain->addWidget(buildFirstPage());
  pgcMain->addWidget(buildFormatPage());
  pgcMain->addWidget(buildOptionPage());
  pgcMain->addWidget(buildFinalPage());
  // Only the format page (index 1) swaps the picture for the column list. For example, moving from
  // page 1 to 2 makes page == 2 and brings imgMain back.
  connect(pgcMain, &QStackedWidget::currentChanged, left,
          [this, left](int page) { left->setCurrentWidget(page == 1 ? static_cast<QWidget*>(lstMain) : imgMain); });

  btnClose = Named(new QPushButton("&Close", this), "btnClose");
  btnBack = Named(new QPushButton("&Back", this), "btnBack");
  btnNext = Named(new QPushButton("&Next", this), "btnNext");
  btnGenerate = Named(new QPushButton("&Generate", this), "btnGenerate");
  // The stack starts on the first page, so Back has nowhere to go yet. Generate also starts
  // disabled.
  btnBack->setEnabled(false);
  btnGenerate->setEnabled(false);
  connect(btnClose, &QPushButton::clicked, this, &TfrmTestData::btnCloseClick);
  connect(btnBack, &QPushButton::clicked, this, &TfrmTestData::btnBackClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmTestData::btnNextClick);
  connect(btnGenerate, &QPushButton::clicked, this, &TfrmTestData::btnGenerateClick);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  // The stretch added first pushes all four buttons to the right edge, in this order.
  for (QPushButton* b : {btnClose, btnBack, btnNext, btnGenerate}) buttons->addWidget(b);

  auto* status = Named(new QStatusBar(this), "stbMain");
  // These are minimum widths. Panel 0 also gets stretch factor 1, so it takes any extra width
  // while panels 1 and 2 stay at their minimum.
  const int widths[3] = {250, 50, 200};
  for (int i = 0; i < 3; ++i) {
    stbPanels[i] = new QLabel(status);
    stbPanels[i]->setMinimumWidth(widths[i]);
    status->addWidget(stbPanels[i], i == 0 ? 1 : 0);
  }
  // The size grip is turned off; the status bar is only one row of the dialog's layout.
  status->setSizeGripEnabled(false);

  // The page stack has stretch 1 in the right column and the body has stretch 1 overall, so extra
  // space goes to the pages, not to the title, buttons or status bar.
  auto* right = new QVBoxLayout;
  right->addWidget(pgcMain, 1);
  right->addLayout(buttons);
  auto* body = new QHBoxLayout;
  body->addWidget(left);
  body->addLayout(right, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblTableName);
  layout->addLayout(body, 1);
  layout->addWidget(status);
}

// Builds the template choice page: New or Existing, plus a file name edit and a Browse button for
// the existing case.
QWidget* TfrmTestData::buildFirstPage() {
  auto* page = Named(new QWidget, "tbFirstPage");
  auto* group = new QGroupBox("Template Option", page);
  btnNewTemplate = SpeedButton("New", "btnNewTemplate", group);
  btnExistingTemplate = SpeedButton("Existing", "btnExistingTemplate", group);
  // A QButtonGroup is exclusive by default, so checking one of the two buttons releases the other.
  auto* choice = new QButtonGroup(page);
  choice->addButton(btnNewTemplate);
  choice->addButton(btnExistingTemplate);
  btnNewTemplate->setChecked(true);
  lblExisting = Text("Use an existing template that you created previoiusly. ", group);
  txtTemplateFileName = Named(new QLineEdit(group), "txtTemplateFileName");
  btnBrowseTemplateFile = Named(new QPushButton("&Browse", group), "btnBrowseTemplateFile");
  auto* grid = new QGridLayout(group);
  grid->addWidget(btnNewTemplate, 0, 0, Qt::AlignTop);
  grid->addWidget(Text("Create a new template. You can save this new template for future use. You must "
                       "create a template if you wish to shedule a task or access it from command line "
                       "parameters.", group), 0, 1, 1, 2);
  grid->addWidget(btnExistingTemplate, 1, 0, Qt::AlignTop);
  grid->addWidget(lblExisting, 1, 1, 1, 2);
  grid->addWidget(txtTemplateFileName, 2, 1);
  grid->addWidget(btnBrowseTemplateFile, 2, 2);
  grid->setRowStretch(3, 1);
  // Both buttons share one handler. It is called with no argument, so nothing tells it which
  // button was clicked.
  for (QToolButton* b : {btnNewTemplate, btnExistingTemplate})
    connect(b, &QToolButton::clicked, this, &TfrmTestData::btnNewTemplateClick);
  connect(btnBrowseTemplateFile, &QPushButton::clicked, this, &TfrmTestData::btnBrowseTemplateFileClick);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(group);
  // Runs the handler once after all the widgets and connections exist, so the page's starting
  // state comes from the same code as a click with New checked.
  btnNewTemplateClick();
  return page;
}

QWidget* TfrmTestData::buildFormatPage() {
  auto* page = Named(new QWidget, "tbFormatPage");
  grpMain = Named(new QGroupBox("Data format", page), "grpMain");
  // Starts at 30. The edit takes at most three characters, all digits.
  txtPercentNull = Named(new QLineEdit("30", grpMain), "txtPercentNull");
  txtPercentNull->setMaxLength(3);
  DigitsOnly(txtPercentNull);
  btnRandom = SpeedButton("", "btnRandom", grpMain);
  btnFormatted = SpeedButton("", "btnFormatted", grpMain);
  btnAnotherTable = SpeedButton("", "btnAnotherTable", grpMain);
  btnTextFile = SpeedButton("", "btnTextFile", grpMain);
  auto* kinds = new QButtonGroup(page);
  // Each kind's tag becomes its id in the QButtonGroup and also decides where it sits in the grid.
  const struct {
    QToolButton* button;
    int tag;
    const char* text;
  } buttons[] = {{btnRandom, 1, "Random data"},
                 {btnFormatted, 2, "Formatted data"},
                 {btnAnotherTable, 3, "Read from another table"},
                 {btnTextFile, 4, "Read from a text file"}};
  auto* grid = new QGridLayout(grpMain);
  grid->addWidget(Text("Percentage of NULL data. 0 means never, 100 means always:", grpMain), 0, 0, 1, 3);
  grid->addWidget(txtPercentNull, 0, 3);
  for (const auto& b : buttons) {
    // Giving each button an id lets idClicked below send 1 to 4 instead of a button pointer.
    kinds->addButton(b.button, b.tag);
    QLabel* label = Text(b.text, grpMain);
    // Only the labels of kinds 3 and 4 are kept in members. The other two are owned only through
    // grpMain.
    if (b.tag == 3) lblAnotherTableKind = label;
    if (b.tag == 4) lblTextFileKind = label;
    // Lays the four kinds out as a 2×2 grid under the NULL row. Tag 1 goes to row 1, column 0; tag
    // 2 to row 1, column 2; tag 3 to row 2, column 0; tag 4 to row 2, column 2. Each label sits in
    // the column to its button's right.
    const int row = 1 + (b.tag - 1) / 2, column = 2 * ((b.tag - 1) % 2);
    grid->addWidget(b.button, row, column);
    grid->addWidget(label, row, column + 1);
  }
  // One handler serves all four kinds and receives the clicked button's id.
  connect(kinds, &QButtonGroup::idClicked, this, &TfrmTestData::btnRandomClick);
  // The detail stack fills grid row 3 across all four columns. The row stretch gives it the
  // group's spare height.
  pgcDetail = Named(new QStackedWidget(grpMain), "pgcDetail");
  grid->addWidget(pgcDetail, 3, 0, 1, 4);
  grid->setRowStretch(3, 1);
  // Has to come after pgcDetail is created, because every Sheet call adds a page to it.
  buildDetailSheets();
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(grpMain);
  return page;
}

// Adds the eleven detail sheets to pgcDetail in a fixed order; that order is their index. Each
// block builds one sheet's widgets, layout and connections.
void TfrmTestData::buildDetailSheets() {
  tbRandom = Sheet("tbRandom", pgcDetail);
  (new QVBoxLayout(tbRandom))->addWidget(Text("This option will generate completely random data. The data "
                                              "will not make any sense however, it is the fastest method", tbRandom));

  tbIntFormat = Sheet("tbIntFormat", pgcDetail);
  // Radio buttons with the same parent are auto-exclusive in Qt, so the two int choices need no
  // QButtonGroup. Range is checked by default.
  rdbIntFormatRange = Named(new QRadioButton("Random data. The values must be between:", tbIntFormat), "rdbIntFormatRange");
  rdbIntSequencial = Named(new QRadioButton("Sequencial values", tbIntFormat), "rdbIntSequencial");
  txtIntStart = Named(new QLineEdit(tbIntFormat), "txtIntStart");
  txtIntEnd = Named(new QLineEdit(tbIntFormat), "txtIntEnd");
  lblIntSeqStart = new QLabel("Starting from:", tbIntFormat);
  txtIntSeqStart = Named(new QLineEdit(tbIntFormat), "txtIntSeqStart");
  chkIntAllowDecimals = Named(new QCheckBox("Allow decimal values", tbIntFormat), "chkIntAllowDecimals");
  rdbIntFormatRange->setChecked(true);
  auto* ints = new QGridLayout(tbIntFormat);
  ints->addWidget(Text("Specify the format you like for numeric data", tbIntFormat), 0, 0, 1, 4);
  ints->addWidget(rdbIntFormatRange, 1, 0, 1, 4);
  ints->addWidget(new QLabel("From:", tbIntFormat), 2, 0);
  ints->addWidget(txtIntStart, 2, 1);
  ints->addWidget(new QLabel("To:", tbIntFormat), 2, 2);
  ints->addWidget(txtIntEnd, 2, 3);
  ints->addWidget(rdbIntSequencial, 3, 0, 1, 4);
  ints->addWidget(lblIntSeqStart, 4, 0);
  ints->addWidget(txtIntSeqStart, 4, 1);
  ints->addWidget(chkIntAllowDecimals, 5, 0, 1, 4);
  // Both radio buttons call the same handler; it is then run once to set the starting state.
  for (QRadioButton* r : {rdbIntFormatRange, rdbIntSequencial})
    connect(r, &QRadioButton::clicked, this, &TfrmTestData::rdbIntFormatRangeClick);
  rdbIntFormatRangeClick();

  tbStringFormat = Sheet("tbStringFormat", pgcDetail);
  cmbPredefined = Named(new QComboBox(tbStringFormat), "cmbPredefined");
  btnNewFormat = PickerButton("btnNewFormat", "Insert new format", tbStringFormat);
  txtStringFormat = Named(new QLineEdit(tbStringFormat), "txtStringFormat");
  txtStringFormat->setFont(QFont("Courier New"));
  chkMaxLength = Named(new QCheckBox("Data length must always be the maximum allowed for the field", tbStringFormat), "chkMaxLength");
  chkStringMustBeUnique = Named(new QCheckBox("Values MUST be unique, starting with:", tbStringFormat), "chkStringMustBeUnique");
  txtStartingValue = Named(new QLineEdit(tbStringFormat), "txtStartingValue");
  // Its row keeps its place while hidden, so nothing moves when it appears.
  QSizePolicy keepPlace = txtStartingValue->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  txtStartingValue->setSizePolicy(keepPlace);
  txtStartingValue->setVisible(false);
  auto* strings = new QGridLayout(tbStringFormat);
  strings->addWidget(Text("Specify the format you like for character data", tbStringFormat), 0, 0, 1, 3);
  strings->addWidget(new QLabel("Pre-Defined Formats:", tbStringFormat), 1, 0);
  strings->addWidget(cmbPredefined, 1, 1);
  strings->addWidget(btnNewFormat, 1, 2);
  strings->addWidget(new QLabel("Data Format:", tbStringFormat), 2, 0);
  strings->addWidget(txtStringFormat, 2, 1, 1, 2);
  strings->addWidget(chkMaxLength, 3, 0, 1, 3);
  strings->addWidget(chkStringMustBeUnique, 4, 0, 1, 2);
  strings->addWidget(txtStartingValue, 5, 1, 1, 2);
  strings->setRowStretch(6, 1);
  // QOverload selects the int version of activated. activated fires only on a user's choice, not
  // on setCurrentIndex, so code that sets the index itself must call cmbPredefinedClick too.
  connect(cmbPredefined, QOverload<int>::of(&QComboBox::activated), this, &TfrmTestData::cmbPredefinedClick);
  connect(btnNewFormat, &QToolButton::clicked, this, &TfrmTestData::btnNewFormatClick);
  connect(chkStringMustBeUnique, &QCheckBox::clicked, this, &TfrmTestData::chkStringMustBeUniqueClick);

  tbDateFormat = Sheet("tbDateFormat", pgcDetail);
  txtDateStart = Named(new QLineEdit(tbDateFormat), "txtDateStart");
  txtDateEnd = Named(new QLineEdit(tbDateFormat), "txtDateEnd");
  chkGenerateTime = Named(new QCheckBox("Generate time along with date", tbDateFormat), "chkGenerateTime");
  auto* dates = new QFormLayout(tbDateFormat);
  dates->addRow(Text("Specify the format you like for datetime data", tbDateFormat));
  dates->addRow(new QLabel("Date Range: ", tbDateFormat));
  dates->addRow("From:", txtDateStart);
  dates->addRow("To:", txtDateEnd);
  dates->addRow(chkGenerateTime);

  tbAnotherTable = Sheet("tbAnotherTable", pgcDetail);
  txtTableName = Named(new QLineEdit(tbAnotherTable), "txtTableName");
  txtFieldName = Named(new QLineEdit(tbAnotherTable), "txtFieldName");
  btnBrowseTables = PickerButton("btnBrowseTables", "Select Tables", tbAnotherTable);
  btnBrowseFields = PickerButton("btnBrowseFields", "Select Fields", tbAnotherTable);
  lblAnotherTable = Named(new QLabel(tbAnotherTable), "lblAnotherTable");
  // A point size of -1 keeps the default size and changes only the family and weight.
  lblAnotherTable->setFont(QFont("Arial", -1, QFont::Bold));
  txtTableNumCache = Named(new QLineEdit(tbAnotherTable), "txtTableNumCache");
  txtTablePercentCache = Named(new QLineEdit(tbAnotherTable), "txtTablePercentCache");
  // A percentage field takes at most three digits.
  DigitsOnly(txtTablePercentCache, 3);
  auto* table = new QFormLayout(tbAnotherTable);
  table->addRow(Text("Data will be copied from another table. The table and field is:", tbAnotherTable));
  table->addRow("Table Name:", EditWithPicker(txtTableName, btnBrowseTables));
  table->addRow("Field:", EditWithPicker(txtFieldName, btnBrowseFields));
  table->addRow(lblAnotherTable);
  table->addRow("Number of records to cache from input table", txtTableNumCache);
  table->addRow("Percentage of target records per cached group", txtTablePercentCache);
  connect(btnBrowseTables, &QToolButton::clicked, this, &TfrmTestData::btnBrowseTablesClick);
  connect(btnBrowseFields, &QToolButton::clicked, this, &TfrmTestData::btnBrowseFieldsClick);

  tbTextFile = Sheet("tbTextFile", pgcDetail);
  txtTextFileName = Named(new QLineEdit(tbTextFile), "txtTextFileName");
  btnBrowse = Named(new QPushButton("&Browse", tbTextFile), "btnBrowse");
  txtFileTokenNum = Named(new QLineEdit(tbTextFile), "txtFileTokenNum");
  DigitsOnly(txtFileTokenNum);
  rdbSequencialRead = Named(new QRadioButton("Sequencial Read", tbTextFile), "rdbSequencialRead");
  rdbRandomRead = Named(new QRadioButton("Random Read", tbTextFile), "rdbRandomRead");
  // Random Read is checked at start. The two read radios are siblings, so they exclude each other.
  rdbRandomRead->setChecked(true);
  lblFileNumCache = new QLabel("Number of records to cache from input file", tbTextFile);
  txtFileNumCache = Named(new QLineEdit(tbTextFile), "txtFileNumCache");
  DigitsOnly(txtFileNumCache);
  lblFilePercentCache = new QLabel("Percentage of target records per cached group", tbTextFile);
  txtFilePercentCache = Named(new QLineEdit(tbTextFile), "txtFilePercentCache");
  DigitsOnly(txtFilePercentCache, 3);
  auto* file = new QGridLayout(tbTextFile);
  file->addWidget(Text("Data will be copied from a file.", tbTextFile), 0, 0, 1, 3);
  file->addWidget(new QLabel("File Name:", tbTextFile), 1, 0);
  file->addWidget(txtTextFileName, 1, 1);
  file->addWidget(btnBrowse, 1, 2);
  file->addWidget(new QLabel("Token Number:", tbTextFile), 2, 0);
  file->addWidget(txtFileTokenNum, 2, 1);
  file->addWidget(rdbSequencialRead, 3, 0);
  file->addWidget(rdbRandomRead, 3, 1);
  file->addWidget(lblFileNumCache, 4, 0);
  file->addWidget(txtFileNumCache, 4, 1);
  file->addWidget(lblFilePercentCache, 5, 0);
  file->addWidget(txtFilePercentCache, 5, 1);
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmTestData::btnBrowseClick);
  for (QRadioButton* r : {rdbSequencialRead, rdbRandomRead})
    connect(r, &QRadioButton::clicked, this, &TfrmTestData::rdbSequencialReadClick);

  // Neither bit radio is checked at start. As siblings they still exclude each other once one is
  // clicked.
  tbBit = Sheet("tbBit", pgcDetail);
  rdbBitOn = Named(new QRadioButton("Always ON", tbBit), "rdbBitOn");
  rdbBitOff = Named(new QRadioButton("Always OFF", tbBit), "rdbBitOff");
  auto* bits = new QVBoxLayout(tbBit);
  bits->addWidget(Text("Specify the value for bit. If you wish to randomly assing values,  you must select "
                       "\"Random Data\" as an option above.", tbBit));
  bits->addWidget(rdbBitOn);
  bits->addWidget(rdbBitOff);

  tbNoFormat = Sheet("tbNoFormat", pgcDetail);
  (new QVBoxLayout(tbNoFormat))->addWidget(Text("This field cannot be formatted due to its data type. You must "
                                                "select Random data from the choices above.", tbNoFormat));

  tbPKInt = Sheet("tbPKInt", pgcDetail);
  // Seed and increment both start at "1".
  chkAutoNumber = Named(new QCheckBox("Auto Number. Sabrel will not generate data for this field", tbPKInt), "chkAutoNumber");
  lblPKIntSeed = new QLabel("Sequencial number starting with:", tbPKInt);
  txtPKIntSeed = Named(new QLineEdit("1", tbPKInt), "txtPKIntSeed");
  lblPKIntInc = new QLabel("This number should be incremented by:", tbPKInt);
  txtPKIntInc = Named(new QLineEdit("1", tbPKInt), "txtPKIntInc");
  auto* pkInt = new QFormLayout(tbPKInt);
  pkInt->addRow(Text("Primary key format for Numeric data type", tbPKInt));
  pkInt->addRow(chkAutoNumber);
  pkInt->addRow(lblPKIntSeed, txtPKIntSeed);
  pkInt->addRow(lblPKIntInc, txtPKIntInc);
  connect(chkAutoNumber, &QCheckBox::clicked, this, &TfrmTestData::chkAutoNumberClick);

  tbPKChar = Sheet("tbPKChar", pgcDetail);
  rdbPKCharNumeric = Named(new QRadioButton("Data should be a numeric value starting with:", tbPKChar), "rdbPKCharNumeric");
  txtPKCharSeed = Named(new QLineEdit("1", tbPKChar), "txtPKCharSeed");
  chkPKCharPadding = Named(new QCheckBox("String should be left padding with", tbPKChar), "chkPKCharPadding");
  txtPKCharPadding = Named(new QLineEdit("0", tbPKChar), "txtPKCharPadding");
  rdbPKCharFormatted = Named(new QRadioButton("Data should be in the format:", tbPKChar), "rdbPKCharFormatted");
  txtPKCharFormat = Named(new QLineEdit(tbPKChar), "txtPKCharFormat");
  txtPKCharFormat->setFont(QFont("Courier New"));
  chkPKCharFormatStart = Named(new QCheckBox("Starting string", tbPKChar), "chkPKCharFormatStart");
  txtPKCharFormatStart = Named(new QLineEdit(tbPKChar), "txtPKCharFormatStart");
  chkPKCharMaxLen = Named(new QCheckBox("Data length must be always be same as max field length", tbPKChar), "chkPKCharMaxLen");
  // Numeric is the starting choice. The padding, format and start checkboxes are independent of
  // the two radios.
  rdbPKCharNumeric->setChecked(true);
  auto* pkChar = new QGridLayout(tbPKChar);
  pkChar->addWidget(Text("Primary key format for character data type", tbPKChar), 0, 0, 1, 2);
  pkChar->addWidget(rdbPKCharNumeric, 1, 0);
  pkChar->addWidget(txtPKCharSeed, 1, 1);
  pkChar->addWidget(chkPKCharPadding, 2, 0);
  pkChar->addWidget(txtPKCharPadding, 2, 1);
  pkChar->addWidget(rdbPKCharFormatted, 3, 0);
  pkChar->addWidget(txtPKCharFormat, 3, 1);
  pkChar->addWidget(chkPKCharFormatStart, 4, 0);
  pkChar->addWidget(txtPKCharFormatStart, 4, 1);
  pkChar->addWidget(chkPKCharMaxLen, 5, 0, 1, 2);
  for (QRadioButton* r : {rdbPKCharNumeric, rdbPKCharFormatted})
    connect(r, &QRadioButton::clicked, this, &TfrmTestData::rdbPKCharNumericClick);

  tbPKDate = Sheet("tbPKDate", pgcDetail);
  txtPKDateSeed = Named(new QLineEdit(tbPKDate), "txtPKDateSeed");
  chkPKDateIncTime = Named(new QCheckBox("Date should also include time", tbPKDate), "chkPKDateIncTime");
  lblPKDateNumRecPerDay = new QLabel("Number of records per day", tbPKDate);
  // The records-per-day field starts at 50.
  txtPKDateNumRecPerDay = Named(new QLineEdit("50", tbPKDate), "txtPKDateNumRecPerDay");
  auto* pkDate = new QFormLayout(tbPKDate);
  pkDate->addRow(Text("Primary key format for date/time data type", tbPKDate));
  pkDate->addRow("Starting Date: (mm/dd/yyyy)", txtPKDateSeed);
  pkDate->addRow(chkPKDateIncTime);
  pkDate->addRow(lblPKDateNumRecPerDay, txtPKDateNumRecPerDay);
  connect(chkPKDateIncTime, &QCheckBox::clicked, this, &TfrmTestData::chkPKDateIncTimeClick);
}

// Builds the run options page: record count, transaction checkboxes, and an optional query run
// after a given number of records.
QWidget* TfrmTestData::buildOptionPage() {
  auto* page = Named(new QWidget, "tbOptionPage");
  txtNumRecs = Named(new QLineEdit(page), "txtNumRecs");
  chkTransaction = Named(new QCheckBox("Run the insert query within a transaction", page), "chkTransaction");
  chkAutoCommit = Named(new QCheckBox("Automatically commit at the end", page), "chkAutoCommit");
  chkAutoRollback = Named(new QCheckBox("Automatically rollback if an error occurs", page), "chkAutoRollback");
  chkRunIntermQuery = Named(new QCheckBox("After a specified number of records, run the following query", page), "chkRunIntermQuery");
  lblIntermRecNumber = new QLabel("Number of records", page);
  txtIntermRecNumber = Named(new QLineEdit(page), "txtIntermRecNumber");
  lblQuery = new QLabel("SQL Query (You should not run any SELECT statements)", page);
  txtQuery = Named(new TSqlEditor(page), "txtQuery");
  auto* layout = new QGridLayout(page);
  layout->addWidget(new QLabel("Number of records to be generated", page), 0, 0);
  layout->addWidget(txtNumRecs, 0, 1);
  layout->addWidget(chkTransaction, 1, 0, 1, 2);
  layout->addWidget(chkAutoCommit, 2, 0, 1, 2);
  layout->addWidget(chkAutoRollback, 3, 0, 1, 2);
  layout->addWidget(chkRunIntermQuery, 4, 0, 1, 2);
  layout->addWidget(lblIntermRecNumber, 5, 0);
  layout->addWidget(txtIntermRecNumber, 5, 1);
  layout->addWidget(lblQuery, 6, 0, 1, 2);
  layout->addWidget(txtQuery, 7, 0, 1, 2);
  // Row 7 holds the SQL editor, so it takes the page's spare height.
  layout->setRowStretch(7, 1);
  connect(chkTransaction, &QCheckBox::clicked, this, &TfrmTestData::chkTransactionClick);
  connect(chkRunIntermQuery, &QCheckBox::clicked, this, &TfrmTestData::chkRunIntermQueryClick);
  return page;
}

// Builds the final page: three run/save choices, the template file row, a read-only summary, and a
// cancel panel with a progress bar shown in place of the summary.
QWidget* TfrmTestData::buildFinalPage() {
  auto* page = Named(new QWidget, "tbFinalPage");
  btnRunOnly = SpeedButton("Run Only", "btnRunOnly", page);
  // A single & marks a mnemonic, so && is needed to show a literal & in "Run & Save".
  btnRunAndSave = SpeedButton("Run && Save", "btnRunAndSave", page);
  btnSaveOnly = SpeedButton("Save Only", "btnSaveOnly", page);
  // Unlike the first page, these three checkable buttons share no QButtonGroup; each click hands
  // its own button to btnRunOnlyClick.
  btnRunOnly->setChecked(true);
  lblTemplate = new QLabel("TemplateFile:", page);
  txtSaveTemplate = Named(new QLineEdit(page), "txtSaveTemplate");
  btnBrowse2 = Named(new QPushButton("Bro&wse", page), "btnBrowse2");
  lblSummary = new QLabel("Summary", page);
  txtSummary = Named(new QPlainTextEdit(page), "txtSummary");
  txtSummary->setReadOnly(true);
  txtSummary->setFont(QFont("Courier New"));
  blvCancel = Named(new QFrame(page), "blvCancel");
  static_cast<QFrame*>(blvCancel)->setFrameShape(QFrame::StyledPanel);
  lblCancel = new QLabel("Data generation in progress. Please wait...", blvCancel);
  pgbStatus = Named(new QProgressBar(blvCancel), "pgbStatus");
  // The progress bar runs from 0 to 100.
  pgbStatus->setRange(0, 100);
  btnCancel = Named(new QPushButton("Cancel", blvCancel), "btnCancel");
  auto* cancel = new QVBoxLayout(blvCancel);
  cancel->addWidget(lblCancel);
  cancel->addWidget(pgbStatus);
  cancel->addWidget(btnCancel, 0, Qt::AlignRight);
  // The cancel panel starts hidden, so the summary shows in the cell the two share.
  blvCancel->setVisible(false);

  auto* layout = new QGridLayout(page);
  const struct {
    QToolButton* button;
    const char* text;
  } choices[] = {
      {btnRunOnly, "Run the transfer rountine. DO NOT save the template. I will not need this export template in the future."},
      {btnRunAndSave, "Run the transfer routine and SAVE the template so that I can use it in the future."},
      {btnSaveOnly, "Do not run the export routine. Only SAVE the template file. I will use this template later on."},
  };
  // Rows 0 to 2 hold the choices, row 3 the template file, row 4 the summary label, and row 5 the
  // summary and cancel panel.
  int row = 0;
  for (const auto& choice : choices) {
    layout->addWidget(choice.button, row, 0);
    layout->addWidget(Text(choice.text, page), row++, 1, 1, 2);
    // The init-capture fixes each lambda to its own button. The clicked signal's bool is dropped.
    connect(choice.button, &QToolButton::clicked, this, [this, button = choice.button] { btnRunOnlyClick(button); });
  }
  layout->addWidget(lblTemplate, row, 0);
  layout->addWidget(txtSaveTemplate, row, 1);
  layout->addWidget(btnBrowse2, row++, 2);
  layout->addWidget(lblSummary, row++, 0, 1, 3);
  layout->addWidget(txtSummary, row, 0, 1, 3);
  // Goes into the same cell as txtSummary, so showing blvCancel overlays the summary rather than
  // adding a row.
  layout->addWidget(blvCancel, row, 0, 1, 3);
  layout->setRowStretch(row, 1);
  connect(btnBrowse2, &QPushButton::clicked, this, &TfrmTestData::btnBrowse2Click);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmTestData::btnCancelClick);
  // Runs the handler once with Run Only, the button checked above, so the page starts in that
  // state.
  btnRunOnlyClick(btnRunOnly);
  return page;
}
