#pragma once
// Reading the remote query agent's reply: an XML document whose root holds one element per row
// and, in each row, one element per field.
#include "CMorvelMarkup.h"
#include "QueryBinding.h"

#include <QString>

enum class AgentReplyRows { Invalid, None, Rows };

// Loads the reply into `reader`. With rows, `rowName` is the tag name of the root's first child
// element (whatever attributes or white space surround it) and the reader stands inside the
// root, before that child, ready for FindElem(rowName). A reply that does not parse is Invalid.
AgentReplyRows ParseAgentResponse(CMorvelMarkup& reader, const QString& reply, QString& rowName);

// With the reader on a row element: every child element as "#" + tag name in upper case + "#"
// -> its text (a later element of the same name wins). The reader ends on the row again.
void ReadAgentRows(CMorvelMarkup& reader, AgentRowMap& row);
