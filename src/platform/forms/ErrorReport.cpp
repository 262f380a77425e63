#include "ErrorReport.h"

#include <QString>

namespace mottlex {

std::string ErrorReportText(const std::string& message) {
  if (message.empty()) return message;
  // Compared as a byte: the last byte of a multi-byte UTF-8 character is
  // above "." like the character itself.
  const auto last = static_cast<unsigned char>(message.back());
  return last > static_cast<unsigned char>('.') ? message + "." : message;
}

std::string TitleFromProgramFile(const std::string& path) {
  QString name = QString::fromStdString(path.substr(path.find_last_of('/') + 1));
  name.truncate(name.indexOf('.') < 0 ? name.size() : name.indexOf('.'));
  if (name.isEmpty()) return std::string();
  // The first character stays as the file has it; the rest is lower case.
  return (name.left(1) + name.mid(1).toLower()).toStdString();
}

}  // namespace mottlex
