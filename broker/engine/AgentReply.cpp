/*
 * Reads an agent reply. ParseAgentResponse finds the row tag and leaves the reader inside the
 * root; ReadAgentRows then fills one map per row, keyed by field.
 */
#include "AgentReply.h"

AgentReplyRows ParseAgentResponse(CMorvelMarkup& reader, const QString& reply, QString& rowName) {
  rowName.clear();
  if (!reader.SetDoc(reply) || !reader.FindElem()) return AgentReplyRows::Invalid;
  reader.IntoElem();
  if (!reader.FindElem()) return AgentReplyRows::None;
  rowName = reader.GetTagName();
  // Back before the first row, so the caller's loop finds it too.
  reader.ResetPos();
  reader.FindElem();
  reader.IntoElem();
  return AgentReplyRows::Rows;
}

void ReadAgentRows(CMorvelMarkup& reader, AgentRowMap& row) {
  reader.IntoElem();
  while (reader.FindElem()) {
    // For example, <code>7</code> gives "#CODE#" -> "7".
    row[u'#' + reader.GetTagName().toUpper() + u'#'] = reader.GetData();
  }
  reader.OutOfElem();
}
