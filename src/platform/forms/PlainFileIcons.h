// The icons and type names the file dialogs show for what they list, told
// from the name and the kind of entry alone. Qt's own provider guesses a
// file's type from its contents when its name says nothing, opening and
// reading it on the window's thread: a FIFO or a /proc file can block that
// read for ever.
#pragma once

#include <QFileIconProvider>

namespace mottlex {

class TPlainFileIcons : public QFileIconProvider {
 public:
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

}  // namespace mottlex
