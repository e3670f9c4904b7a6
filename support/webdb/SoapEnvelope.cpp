#include "SoapEnvelope.h"

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

namespace soap {
namespace {

constexpr const char* kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

// Prefixes are the sender's choice; only local names are compared.
const char* localName(const pugi::xml_node& node) {
  const char* name = node.name();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

pugi::xml_node firstElement(const pugi::xml_node& parent, const char* local = nullptr) {
  for (pugi::xml_node node : parent.children()) {
    if (node.type() == pugi::node_element && (!local || std::strcmp(localName(node), local) == 0)) return node;
  }
  return {};
}

// A long value may arrive split into several text and CDATA pieces.
QString allText(const pugi::xml_node& element) {
  QByteArray text;
  for (pugi::xml_node node : element.children()) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
  }
  return QString::fromUtf8(text);
}

}  // namespace

QByteArray BuildRequest(const char* operation, const std::vector<std::pair<const char*, QString>>& parts) {
  pugi::xml_document document;
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  pugi::xml_node envelope = document.append_child("soap:Envelope");
  envelope.append_attribute("xmlns:soap") = kEnvelopeNamespace;
  pugi::xml_node call = envelope.append_child("soap:Body").append_child(operation);
  call.append_attribute("xmlns") = kNamespace;
  for (const auto& [name, text] : parts) call.append_child(name).text() = text.toUtf8().constData();
  std::ostringstream out;
  document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  // Every XML reader turns a CR (and CR LF) in text into LF; as a character reference it stays.
  // The raw envelope holds no other CR than those of the values.
  return QByteArray::fromStdString(out.str()).replace("\r", "&#13;");
}

std::optional<Reply> ParseReply(const QByteArray& body, const char* operation) {
  pugi::xml_document document;
  if (!document.load_buffer(body.constData(), body.size())) return std::nullopt;
  pugi::xml_node envelope = firstElement(document);
  if (!envelope || std::strcmp(localName(envelope), "Envelope") != 0) return std::nullopt;
  pugi::xml_node content = firstElement(firstElement(envelope, "Body"));
  if (!content) return std::nullopt;
  Reply reply;
  if (std::strcmp(localName(content), "Fault") == 0) {
    reply.fault = true;
    reply.faultString = allText(firstElement(content, "faultstring"));
    return reply;
  }
  if (std::string(localName(content)) != std::string(operation) + "Response") return std::nullopt;
  for (pugi::xml_node part : content.children()) {
    if (part.type() == pugi::node_element) reply.values[QString::fromUtf8(localName(part))] = allText(part);
  }
  return reply;
}

}  // namespace soap
