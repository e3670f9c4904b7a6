/*
 * Turns the parameters after the program path into the start-up settings and the batch options,
 * and says what stops an auto-close run. ScanStartupParameters reads only the debug switch and the
 * start-up file. ParseCommandLine fills a TCmdLineOpt, and UnattendedRunProblem judges that
 * record. IsOptionParameter decides, for both readers alike, which parameters are options.
 */
#include "CmdLineOpt.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

const char* const kValueRule =
    "There should not be any <space> between the option and its value and if a value contains a "
    "space, it must be enclosed in quotes.";

std::string AsciiLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool IsOptionParameter(const std::string& parameter) {
  if (parameter.empty()) return false;
  if (parameter[0] == '-') return true;
  if (parameter[0] != '/') return false;
  // The error_code overload keeps a failing check from throwing; it then reports false, so the
  // parameter counts as an option.
  std::error_code error;
  return !std::filesystem::exists(parameter, error);
}

TStartupParameters ScanStartupParameters(const std::vector<std::string>& parameters) {
  TStartupParameters result;
  for (const std::string& parameter : parameters) {
    const bool option = IsOptionParameter(parameter);
    // Lowering the whole parameter leaves "-" or "/" as it is, so "-G" and "/g" both match "-g"
    // and "/g"; "-gx" does not, and counts as an ordinary option.
    if (option && AsciiLower(parameter) == std::string{parameter[0], 'g'}) {
      result.DebugMode = true;
      continue;
    }
    // Any later option empties the file again: "a.sql -uX" leaves no start-up file, while "-uX
    // a.sql" keeps "a.sql".
    result.StartupFile = option ? std::string{} : parameter;
  }
  return result;
}

TCmdLineOpt ParseCommandLine(const std::vector<std::string>& parameters) {
  TCmdLineOpt options;
  std::vector<std::string> withoutValue;  // by letter, in the order they were written
  for (const std::string& parameter : parameters) {
    if (!IsOptionParameter(parameter)) {
      if (!options.StrayWord) options.StrayWord = parameter;
      continue;
    }
    // A lone "-" or "/" has no letter and falls to the unknown case below.
    const char letter =
        parameter.size() < 2 ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(parameter[1])));
    const std::string value = parameter.substr(std::min<std::size_t>(2, parameter.size()));
    // Only these letters need a value. An earlier valueless occurrence of the same letter is
    // dropped, and this one is noted only when it is valueless too. "-x -xT.sxt" leaves nothing
    // noted; "-xT.sxt -x" leaves "-x".
    if (letter != '\0' && std::string_view("dqoxh").find(letter) != std::string_view::npos) {
      const auto sameLetter = [&](const std::string& written) {
        // Every noted parameter has at least two characters, because a letter was found in it.
        return std::tolower(static_cast<unsigned char>(written[1])) == letter;
      };
      withoutValue.erase(std::remove_if(withoutValue.begin(), withoutValue.end(), sameLetter), withoutValue.end());
      if (value.empty()) withoutValue.push_back(parameter);
    }
    bool known = true;
    switch (letter) {
      case 'd': options.DSN = value; break;
      case 'u': options.UID = value; break;
      case 'p': options.PWD = value; break;
      case 'a': options.AutoClose = true; break;
      case 'o': options.OutputFile = value; break;
      case 'x': options.ExportTemplate = value; break;
      case 'h': options.HTMLTemplate = value; break;
      case 'q': options.QueryFile = value; break;
      case '?': options.ShowUsage = true; break;
      case 'g': known = value.empty(); break;  // the debug switch, read by ScanStartupParameters
      default: known = false; break;
    }
    if (!known && options.UnknownOption.empty()) options.UnknownOption = parameter;
  }
  // Entries stay in the order they were written, so this is the earliest one still lacking a
  // value.
  if (!withoutValue.empty()) options.OptionWithoutValue = withoutValue.front();
  return options;
}

std::string UnattendedRunProblem(const TCmdLineOpt& options) {
  // The checks run in a fixed order and only the first problem found is reported.
  if (!options.OptionWithoutValue.empty()) return MissingValueText(options.OptionWithoutValue);
  if (!options.UnknownOption.empty())
    return "Unknown option " + options.UnknownOption +
           ": the options are -d, -u, -p, -q, -o, -x, -h, -a, -g and -? (Sabrel --help says what each does).";
  if (options.StrayWord)
    return "The parameter \"" + *options.StrayWord + "\" is no option, and an auto-close run (-a) takes options only. " +
           kValueRule;
  if (!options.QueryFile.empty() && options.DSN.empty())
    return "The script file " + options.QueryFile + " was not run: name the data source to run it on with -dDSN.";
  // A usage request alone counts as a task.
  if (options.QueryFile.empty() && options.ExportTemplate.empty() && options.HTMLTemplate.empty() &&
      !options.ShowUsage)
    return "Nothing was asked: an auto-close run (-a) runs a script file (-dDSN -qFILE), an export template "
           "(-xFILE) or an HTML template (-hFILE).";
  return {};
}

std::string UsageText() {
  return "Usage: Sabrel <fileName> | <Option:Value>\n"
         "Options: \n"
         "\t[-g debug mode]\n"
         "\t[-d ODBC DSN Name]\n"
         "\t[-u User name]\n"
         "\t[-p User password]\n"
         "\t[-q File name that hold SQL query script]\n"
         "\t[-a Auto close after task completion]\n"
         "\t[-o Output file name]\n"
         "\t[-x Export template file (Must exist)]\n"
         "\n"
         "Example:\n"
         "Sabrel \"-dMy DSN Name\" -uAdmin -ppassword -qMyQuery.sql -s\n"
         "\n"
         "Important:\n" +
         std::string(kValueRule);
}

std::string MissingValueText(const std::string& option) {
  return "The option " + option + " has no value: write it right after the option, as in " + option +
         "VALUE. " + kValueRule;
}
