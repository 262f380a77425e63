/*
 * Shows a row of tabs and reports a change of the chosen one through OnChange. SetTabs rebuilds
 * the row with settingTabs_ raised, which keeps the currentChanged signals of the rebuilding from
 * reaching OnChange.
 */
#include "TabSet.h"

#include <QTabBar>

#include <sstream>

#include "Application.h"

namespace mottlex {

TTabSet::TTabSet(TComponent* owner, QWidget* parent, const TControlDescription& description,
                 const TFontDescription& parentFont)
    : TControl(owner, new QTabBar(parent), description, parentFont), tabs_(static_cast<QTabBar*>(Widget())) {
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  std::vector<std::string> tabs;
  // Empty text gives no tabs, and a newline at the very end adds no empty one.
  std::istringstream lines(description.text);
  for (std::string line; std::getline(lines, line);) tabs.push_back(line);
  SetTabs(tabs);
  QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this](int) {
    if (!settingTabs_ && OnChange) DispatchEvent([this] { OnChange(this); });
  });
}

void TTabSet::SetTabs(const std::vector<std::string>& tabs) {
  settingTabs_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(0);
  for (const std::string& tab : tabs) tabs_->addTab(QString::fromStdString(tab));
  tabs_->setCurrentIndex(tabs.empty() ? -1 : 0);
  settingTabs_ = false;
}

int TTabSet::TabCount() const { return tabs_->count(); }
std::string TTabSet::Tab(int index) const { return tabs_->tabText(index).toStdString(); }
int TTabSet::TabIndex() const { return tabs_->currentIndex(); }
// Choosing the tab that is already current emits no signal, so OnChange stays silent.
void TTabSet::SetTabIndex(int index) { tabs_->setCurrentIndex(index); }

}  // namespace mottlex
