#include "PlainFileIcons.h"

#include <QApplication>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace mottlex {

// The style's own pictures by the kind of entry: no platform theme is asked,
// as some look inside the file.
QIcon TPlainFileIcons::icon(const QFileInfo& info) const {
  const QStyle* style = QApplication::style();
  if (info.isRoot()) return style->standardIcon(QStyle::SP_DriveHDIcon);
  if (info.isDir()) return style->standardIcon(info.isSymLink() ? QStyle::SP_DirLinkIcon : QStyle::SP_DirIcon);
  return style->standardIcon(info.isSymLink() ? QStyle::SP_FileLinkIcon : QStyle::SP_FileIcon);
}

// From the name's ending only ("PNG image"); "File" when it says nothing.
QString TPlainFileIcons::type(const QFileInfo& info) const {
  if (info.isDir()) return QApplication::translate("QFileDialog", "Folder");
  const QMimeType byName = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  if (byName.isDefault()) return QApplication::translate("QFileDialog", "File");
  return byName.comment().isEmpty() ? byName.name() : byName.comment();
}

}  // namespace mottlex
