// The lean anchor of the test-data benchmark: what a careful C programmer writes to fill a table
// with generated rows. One prepared INSERT with four bound parameters, its names quoted with the
// driver's quote character as the engine sends them (a driver that parses the text at every
// execution pays for the same text), autocommit off, per row
// the draws GenerateRows makes of the same generator with the same seed (a key sequence, a name of
// six digits, a number with three decimals in single precision, a date of 2000 to 2020) written
// into the bound buffers, one commit at the end: the same rows as the engine's run.
// Usage: LeanGenerateLoop DSN USER PASSWORD TABLE ROWS
#include "LeanOdbc.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The test-data generator: seeded with 42, its first draw dropped.
unsigned state = 42u * 22695477u + 1u;
int Draw() {
  state = state * 22695477u + 1u;
  return int((state >> 16) & 0x7FFF);
}

// The date `days` after 2000-01-01.
SQL_DATE_STRUCT DateAfter2000(int days) {
  // Days from 0000-03-01 of the proleptic Gregorian calendar, then back to a civil date.
  const long z = 730425 + days;
  const long era = z / 146097;
  const long dayOfEra = z - era * 146097;
  const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long monthIndex = (5 * dayOfYear + 2) / 153;
  SQL_DATE_STRUCT date{};
  date.day = SQLUSMALLINT(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  date.month = SQLUSMALLINT(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  date.year = SQLSMALLINT(yearOfEra + era * 400 + (date.month <= 2));
  return date;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s DSN USER PASSWORD TABLE ROWS\n", argv[0]);
    return 2;
  }
  const long rows = std::atol(argv[5]);
  SQLHENV env = NewOdbcEnvironment();
  SQLHDBC dbc = ConnectOdbc(env, argv[1], argv[2], argv[3]);
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
  SQLCHAR quoteText[8] = {};
  SQLSMALLINT quoteLength = 0;
  SQLGetInfo(dbc, SQL_IDENTIFIER_QUOTE_CHAR, quoteText, sizeof quoteText, &quoteLength);
  const std::string q = quoteText[0] == ' ' ? std::string() : std::string(reinterpret_cast<char*>(quoteText));
  const auto quoted = [&q](const std::string& name) { return q + name + q; };
  const std::string sql = "insert into " + quoted(argv[4]) + " (" + quoted("id") + ", " + quoted("name") + ", " +
                          quoted("amount") + ", " + quoted("placed") + ") values(?,?,?,?)";
  CheckOdbc(SQLPrepare(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS), SQL_HANDLE_STMT, stmt, "SQLPrepare");
  char id[24], name[48], amount[40];
  SQL_DATE_STRUCT placed{};
  SQLLEN text = SQL_NTS, fixed = 0;
  SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_INTEGER, 10, 0, id, sizeof id, &text);
  SQLBindParameter(stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 40, 0, name, sizeof name, &text);
  SQLBindParameter(stmt, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DOUBLE, 15, 0, amount, sizeof amount, &text);
  SQLBindParameter(stmt, 4, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE, 10, 0, &placed, 0, &fixed);
  // The engine draws its pool of random characters first.
  for (int i = 0; i < 1024; ++i) Draw();
  for (long row = 1; row <= rows; ++row) {
    std::snprintf(id, sizeof id, "%ld", row);
    std::memcpy(name, "name ", 5);
    for (int i = 0; i < 6; ++i) name[5 + i] = char('0' + Draw() % 10);
    name[11] = '\0';
    const int whole = Draw() % 100000;
    const float number = float(double(whole) + float((Draw() % 1000) * 0.001));
    *std::to_chars(amount, amount + sizeof amount - 1, double(number), std::chars_format::general, 15).ptr = '\0';
    placed = DateAfter2000(Draw() % 7305);
    CheckOdbc(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, "SQLExecute");
  }
  CheckOdbc(SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT), SQL_HANDLE_DBC, dbc, "SQLEndTran");
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return 0;
}
