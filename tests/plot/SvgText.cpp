/*
 * Reads an XML file token by token, joins its character data into one string and reports problems
 * as test failures.
 */
#include "SvgText.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace mottlex::testing {

QString SvgText(const std::string& path) {
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader reader(&file);
  QString text;
  bool rootSeen = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && !rootSeen) {
      rootSeen = true;
      EXPECT_EQ(reader.name().toString(), "svg");
    }
    if (reader.isCharacters() && !reader.isWhitespace()) text += reader.text();
  }
  // A parse error also makes atEnd true, so the loop ends and it surfaces here.
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  EXPECT_TRUE(rootSeen);
  return text;
}

}  // namespace mottlex::testing
