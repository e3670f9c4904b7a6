#pragma once
// The editor's block commands as transforms of whole lines: the query window replaces the lines a
// selection touches with the transformed text in one edit, so one undo takes the command back.
// Lines are cut at line feeds; a carriage return stays with its line.
#include <string>

// "-- " in front of every line.
std::string CommentLines(const std::string& lines);
// Every line that starts with "-- " loses those three characters, else one that starts with "--"
// loses two; other lines (also one with blanks before its "--") stay.
std::string UncommentLines(const std::string& lines);
// One tab in front of every line.
std::string IndentLines(const std::string& lines);
// Every line loses one leading tab, or else up to `tabWidth` leading blanks.
std::string UnindentLines(const std::string& lines, int tabWidth);
