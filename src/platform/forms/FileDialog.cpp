#include "FileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>

#include "ModalSeam.h"
#include "PlainFileIcons.h"
#include "SpecialFiles.h"

namespace mottlex {
namespace {

bool IsWildcard(const QString& name) { return name.contains('*') || name.contains('?'); }

// "Bitmaps|*.bmp;*.dib|All files|*" as Qt's "Bitmaps (*.bmp *.dib)", "All files (*)".
QStringList NameFiltersOf(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    filters << parts[i] + " (" + parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ') + ")";
  }
  return filters;
}

// Offers `pattern` as a file type, if it is not yet one, and lists with it.
void UseNameFilter(QFileDialog& dialog, const QString& pattern) {
  QStringList filters = dialog.nameFilters();
  if (!filters.contains(pattern)) {
    filters.prepend(pattern);
    dialog.setNameFilters(filters);
  }
  dialog.selectNameFilter(pattern);
}

// The first reason to refuse one of `chosen`; empty when there is none.
QString RefusalOf(const QStringList& chosen) {
  for (const QString& name : chosen) {
    const std::string problem = SpecialFileProblem(QFileInfo(name).absoluteFilePath().toStdString());
    if (!problem.empty()) return QString::fromStdString(problem);
  }
  return QString();
}

void ShowRefusal(QFileDialog& dialog, const QString& why) {
  QMessageBox box(QMessageBox::Warning, dialog.windowTitle(), why, QMessageBox::Ok, &dialog);
  box.setTextFormat(Qt::PlainText);
  RunModal(box);
}

// Qt's dialog returns a wildcard in the file-name box as the chosen file.
// Here Open (or Save) on a wildcard lists its folder with it, as the system
// dialog does, and the dialog stays for the user to pick a file. A special
// file (a named pipe, a device, an entry of /proc) is refused before anything
// opens it: the dialog says why and stays.
class TWildcardFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;

  void accept() override {
    const QStringList chosen = selectedFiles();
    const QFileInfo typed(chosen.size() == 1 ? chosen.first() : QString());
    if (IsWildcard(typed.fileName())) {
      if (typed.dir().exists()) setDirectory(typed.absolutePath());
      return UseNameFilter(*this, typed.fileName());
    }
    const QString refusal = RefusalOf(chosen);
    if (!refusal.isEmpty()) return ShowRefusal(*this, refusal);
    QFileDialog::accept();
  }
};

// The folder the dialog lists first, the name its file-name box shows, and
// the file types it offers.
void PlaceOn(QFileDialog& dialog, const QString& fileName, const QString& initialDir, const QString& filter) {
  const QFileInfo file(fileName);
  const bool namesFolder = fileName.contains('/');
  const QString folder = namesFolder ? file.path() : (initialDir.isEmpty() ? "." : initialDir);
  dialog.setDirectory(QDir(folder).absolutePath());
  const QString name = namesFolder ? file.fileName() : fileName;
  QStringList filters = NameFiltersOf(filter);
  if (IsWildcard(name)) filters.prepend(name);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.selectFile(name);
}

// The ending of a filter's first pattern: "png" of "PNG image (*.png *.PNG)".
QString EndingOfFilter(const QString& nameFilter) {
  static const QRegularExpression firstEnding(R"(\*\.(\w+))");
  return firstEnding.match(nameFilter).captured(1);
}

void ApplyOptions(QFileDialog& dialog, TOpenOptions options, TFileDialogPurpose purpose) {
  // Qt's own dialog on every desktop, so that it behaves the same everywhere.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
  const bool saving = purpose == TFileDialogPurpose::Save;
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(options & ofOverwritePrompt));
  if (options & ofAllowMultiSelect) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    dialog.setFileMode((options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  // Qt's dialog has no read-only check box to hide (ofHideReadOnly).
  dialog.setSizeGripEnabled((options & ofEnableSizing) != 0);
  if (!(options & ofEnableSizing)) dialog.setFixedSize(dialog.sizeHint());
}

// A bare name gets the ending of the file type the user picked, or the
// default one.
void GiveEndingToBareNames(QFileDialog& dialog, const QString& defaultExt) {
  dialog.setDefaultSuffix(defaultExt);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, defaultExt](const QString& filter) {
    const QString ending = EndingOfFilter(filter);
    dialog.setDefaultSuffix(ending.isEmpty() ? defaultExt : ending);
  });
}

}  // namespace

TFileDialog::TFileDialog(TComponent* owner, const TControlDescription& description, TFileDialogPurpose purpose)
    : TComponent(owner),
      FileName(description.fileName),
      InitialDir(description.initialDir),
      Filter(description.filter),
      Options(description.options),
      DefaultExt(description.defaultExt),
      purpose_(purpose) {
  SetName(description.name);
}

bool TFileDialog::Execute() {
  // Outlives the dialog, whose listing asks it about every entry.
  TPlainFileIcons icons;
  TWildcardFileDialog dialog(QApplication::activeWindow());
  dialog.setIconProvider(&icons);
  ApplyOptions(dialog, Options, purpose_);
  PlaceOn(dialog, QString::fromStdString(FileName), QString::fromStdString(InitialDir),
          QString::fromStdString(Filter));
  if (purpose_ == TFileDialogPurpose::Save) GiveEndingToBareNames(dialog, QString::fromStdString(DefaultExt));
  if (RunModal(dialog) != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  Files.clear();
  for (const QString& name : chosen) {
    Files.push_back(QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()).toStdString());
  }
  const QFileInfo file(chosen.first());
  FileName = Files.front();
  // Like the system dialog, a confirmed choice moves the working directory to
  // the chosen file's folder unless the options say otherwise.
  if (!(Options & ofNoChangeDir)) QDir::setCurrent(file.absolutePath());
  return true;
}

}  // namespace mottlex
