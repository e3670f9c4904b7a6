#pragma once
// The SOAP 1.1 envelopes spoken with the remote query agent.
#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace soap {

inline constexpr const char* kNamespace = "urn:morvel-webdb";

// <soap:Envelope><soap:Body><operation xmlns="urn:morvel-webdb"><name>text</name>...
QByteArray BuildRequest(const char* operation, const std::vector<std::pair<const char*, QString>>& parts);

struct Reply {
  bool fault = false;
  QString faultString;
  // Children of <operation>Response by local name.
  std::map<QString, QString> values;
};

// Empty when the body is not a SOAP envelope holding <operation>Response or a Fault.
std::optional<Reply> ParseReply(const QByteArray& body, const char* operation);

}  // namespace soap
