// Where presenters put the layout's nodes: at the archived bounds when every text fits, and moved along and
// widened by the auto-layout rules when texts need more room.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/PluginModule.h"
#include "tovui/Dialog.h"
#include "tovui/DialogLayout.h"

namespace {

using tovui::ui::UI_Rect;

class DialogLayout : public ::testing::Test {
 protected:
  DialogLayout()
      : module(VARNWAV_MODULE_PATH), resources(module.handle()),
        dialog(tovui::MakeRef<tovui::ui::UI_ArchivedDialog>(nullptr, &resources, "FormatOptions", u"WAV Settings",
                                                            nullptr, true, false, tovui::ui::UI_Point{}, nullptr, false,
                                                            tovui::ui::UI_WindowLevel{})) {}
  ~DialogLayout() override { dialog.reset(); }

  // Frames by a name for each node: its id, or its class and place for the nodes that share an id.
  std::vector<UI_Rect> frames(const tovui::ui::WidthNeed& need) const {
    std::vector<UI_Rect> out;
    for (const auto& placed : tovui::ui::LayOutDialog(*dialog, need)) out.push_back(placed.frame);
    return out;
  }

  varnhost::PluginModule module;
  tovui::OS_ResourceManager resources;
  tovui::RefPtr<tovui::ui::UI_ArchivedDialog> dialog;
};

// Depth first: root, button row, OK, Cancel, form, labels column, two labels, popups column, two popups.
TEST_F(DialogLayout, TextsThatFitLeaveTheArchivedBoundsWithTheRootAtTheCorner) {
  EXPECT_EQ(frames([](const tovui::ui::UI_Node&) { return 0; }), (std::vector<UI_Rect>{
                                                                     {0, 0, 275, 100},
                                                                     {9, 69, 251, 20},
                                                                     {91, 69, 80, 19},
                                                                     {179, 69, 80, 19},
                                                                     {9, 12, 251, 43},
                                                                     {9, 12, 58, 43},
                                                                     {9, 12, 58, 19},
                                                                     {9, 35, 58, 19},
                                                                     {72, 12, 188, 43},
                                                                     {72, 12, 188, 19},
                                                                     {72, 36, 188, 19},
                                                                 }));
}

TEST_F(DialogLayout, WiderTextsMoveTheirNeighboursAlongAndGrowTheDialog) {
  const std::map<std::string, std::int32_t> needs{
      {"UI_StaticText", 90},           // both labels: 32 more than archived
      {"SampleTypePopupID", 250},      // 62 more
      {"4GBPlusSupportPopupID", 200},  // widened to its column
      {"OKButtonID", 70},              // fits
  };
  const auto need = [&](const tovui::ui::UI_Node& node) {
    const auto found = needs.find(node.GetID());
    return found != needs.end() ? found->second : 0;
  };
  EXPECT_EQ(frames(need), (std::vector<UI_Rect>{
                              {0, 0, 369, 100},   // 94 wider, right margin kept
                              {9, 69, 345, 20},   // scaled with the root
                              {185, 69, 80, 19},  // buttons keep the row's right edge
                              {273, 69, 80, 19},
                              {9, 12, 345, 43},
                              {9, 12, 90, 43},
                              {9, 12, 90, 19},
                              {9, 35, 90, 19},
                              {104, 12, 250, 43},  // moved along by the labels' 32
                              {104, 12, 250, 19},
                              {104, 36, 250, 19},
                          }));
}

}  // namespace
