#include "QtGraphics.h"

#include <QFontDatabase>
#include <QStringList>

namespace mottlex {
namespace {

// Japanese gothic faces with the proportional metrics of the common Windows
// face, best first; the first is in Debian's fonts-ipafont-gothic.
const QStringList& JapaneseGothicFaces() {
  static const QStringList faces = {"IPAPGothic", "IPA Pゴシック", "IPAGothic", "Noto Sans CJK JP"};
  return faces;
}

void SubstituteIfMissing(const QString& family, TFontCharset charset) {
  if (charset != TFontCharset::SHIFTJIS_CHARSET) return;
  if (QFontDatabase::hasFamily(family)) return;
  if (!QFont::substitutes(family).isEmpty()) return;
  QFont::insertSubstitutions(family, JapaneseGothicFaces());
}

}  // namespace

QColor ToQColor(TColor color) { return QColor::fromRgb(ColorToRGB(color)); }

QFont ToQFont(const TFontDescription& font) {
  const QString family = QString::fromStdString(font.name);
  SubstituteIfMissing(family, font.charset);
  QFont result(family);
  result.setPixelSize(font.height < 0 ? -font.height : font.height);
  result.setBold(font.bold);
  result.setItalic(font.italic);
  return result;
}

}  // namespace mottlex
