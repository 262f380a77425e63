// A row of tabs of which one is chosen: picks what a control beside it
// shows. The description's text gives the first tabs, one per line.
#pragma once

#include <string>
#include <vector>

#include "Control.h"

class QTabBar;

namespace mottlex {

class TTabSet : public TControl {
 public:
  TTabSet(TComponent* owner, QWidget* parent, const TControlDescription& description,
          const TFontDescription& parentFont);

  // Replaces every tab; the first is then chosen.
  void SetTabs(const std::vector<std::string>& tabs);
  int TabCount() const;
  std::string Tab(int index) const;

  // The chosen tab, 0 first; -1 when there is none.
  int TabIndex() const;
  // Chooses a tab as the user would, OnChange included.
  void SetTabIndex(int index);

  // The user (or SetTabIndex) chose another tab.
  TNotifyEvent OnChange;

 private:
  QTabBar* tabs_;
  bool settingTabs_ = false;
};

}  // namespace mottlex
