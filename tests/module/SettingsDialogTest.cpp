// Selector 15 through the built module, with the scripted presenter playing the user: what the dialog offers
// for each host format and settings text, what OK and Cancel give back, and how bad layouts are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ModuleFixture.h"
#include "host/VarnValues.h"
#include "tovcore/Error.h"
#include "tovui/ResourceManager.h"
#include "tovui/ScriptedPresenter.h"

namespace {

using Calls = std::vector<std::string>;
using tovui::ui::kDialogResultCancel;
using tovui::ui::kDialogResultNone;
using tovui::ui::ScriptedPresenter;
using varntest::ModuleTest;

// These ids serve two purposes: they pick a popup out of the presenter's snapshot, and they name
// the controls in the layouts built by craftedLayout(). An id that differs from the plug-in's own
// makes the dialog refuse the layout.
constexpr const char* kSampleTypePopup = "SampleTypePopupID";
constexpr const char* kLargeFilePopup = "4GBPlusSupportPopupID";

// The order is part of the expectation: a popup value is a position in this list, and kFloatItems
// is cut off after the first three entries. A new or moved item shifts the indices that
// itemIndex() returns and may move that cut.
const std::vector<std::u16string> kSampleTypeItems{
    u"8-bit Integer",
    u"16-bit Integer",
    u"24-bit Integer",
    u"32-bit Floating Point (IEEE)",
    u"32-bit Integer",
    u"64-bit Floating Point (IEEE)",
    u"64-bit Integer",
    u"16.8 Floating Point (Legacy Cantrel Format)",
    u"24.0 Floating Point (Legacy Cantrel Format)",
};

// The items the float code lets the user move among: every item after the three integer types the host codes.
const std::vector<std::u16string> kFloatItems(kSampleTypeItems.begin() + 3, kSampleTypeItems.end());

// The position of an item in the popup; -1 for none.
std::int64_t itemIndex(const std::u16string& name) {
  const auto at = std::find(kSampleTypeItems.begin(), kSampleTypeItems.end(), name);
  // The popup also reports -1 when it has no current item, so itemIndex(u"") can be compared
  // directly with the value of a popup that shows none.
  return at == kSampleTypeItems.end() ? -1 : at - kSampleTypeItems.begin();
}

// Expected enabled flags in item order. {u"16-bit Integer"} gives true at index 1 and false
// elsewhere; an empty list gives false throughout.
std::vector<bool> enabledOnly(const std::vector<std::u16string>& names) {
  std::vector<bool> out(kSampleTypeItems.size(), false);
  // A misspelt name gives -1, which the cast turns into a huge index, so at() throws instead of
  // marking a wrong item.
  for (const std::u16string& name : names) out.at(static_cast<std::size_t>(itemIndex(name))) = true;
  return out;
}

// The full text that OK stores: three fields in fixed order, with Compression at 0. For example,
// settingsText(0, 61) is "Compression:0:0;LargeFileSupport:0:0;SampleType:0:61;".
std::string settingsText(int largeFileSupport, int sampleType) {
  return "Compression:0:0;LargeFileSupport:0:" + std::to_string(largeFileSupport) +
         ";SampleType:0:" + std::to_string(sampleType) + ";";
}

// What the host is left with after one edit() call: the selector's result, the cancelled flag on
// the request and the settings text in the format.
struct Outcome {
  std::int32_t result;
  int cancelled;  // -1: the plug-in never told the host
  std::string text;
};

// Runs the dialog against a started module. A test scripts the choices on user, calls edit(), then
// reads the outcome, the snapshots in user.shown and the host calls in log.calls. The presenter
// and the log live as long as the test, so a test that edits in a loop must reset the parts it
// checks.
class SettingsDialog : public ModuleTest {
 protected:
  void SetUp() override { startModule(); }
  void TearDown() override {
    // The override is set through a free function and not held by the fixture, so it has to be
    // withdrawn here or a crafted layout would reach the tests that follow.
    tovui::SetResourceOverride("XML", "FORMATOPTIONS", std::nullopt);
    // Shut-down comes before the live count, so objects that the module releases only at shut-down
    // are not counted as leaks.
    EXPECT_EQ(call(varnapi::kSelectorShutDown, 0, nullptr), varnapi::kResultOk);
    // Every node and the dialog are released, on the refusal paths too.
    EXPECT_EQ(tovui::RefCounted::LiveCount(), 0);
  }

  // Plays one round of selector 15 with a fresh host format and request. When the module throws,
  // no Outcome is returned and both host objects are gone, so the refusal tests judge by log.calls
  // and user.shown instead.
  Outcome edit(std::int32_t formatCode, const std::string& text) {
    varnhost::HostFormat format(&log);
    format.sampleFormatCode = formatCode;
    format.settingsText = varnhost::utf16(text);
    varnhost::HostSettingsDialog request(&format, &log);
    request.parentWindow = &parentWindow;
    // The presenter is installed for this scope only and is taken out again when the call throws.
    const tovui::ui::ScopedDialogPresenter shown(&user);
    const std::int32_t result = call(varnapi::kSelectorEditSettings, 0, &request);
    // The text is read back from the host format, so after Cancel it is the text that was passed
    // in, unless the plug-in wrote to it.
    return {result, request.cancelled, varnhost::utf8(format.settingsText.c_str())};
  }

  // Looks at the first dialog recorded. at(0) throws if none was shown, and in a loop it would
  // keep returning the first case's dialog unless shown is cleared or user is replaced. The
  // reference does not outlive that reset.
  const tovui::ui::PopupSnapshot& popup(const char* id) const { return user.shown.at(0).Popup(id); }

  ScriptedPresenter user;
  int parentWindow = 0;  // stands for the host's window
};

// The host's format code wins over the stored type. With code 20 and "SampleType:0:61;" the popup
// enables only the 16-bit item, shows index 1, and OK stores type 40. Code 40 enables the six
// items from index 3 on and keeps a stored type that is among them, such as 3.
TEST_F(SettingsDialog, OffersTheTypesTheHostFormatAllowsAndKeepsTheCurrentOne) {
  struct Case {
    std::int32_t formatCode;
    std::string text;
    std::vector<std::u16string> enabled;
    std::u16string current;  // empty: none
    int storedType;          // after OK without a change
  };
  // clang-format off
  const Case cases[] = {
      {10, "", {u"8-bit Integer"}, u"8-bit Integer", 50},
      {20, "SampleType:0:61;", {u"16-bit Integer"}, u"16-bit Integer", 40},
      {30, "SampleType:0:3;", {u"24-bit Integer"}, u"24-bit Integer", 20},
      {40, "", kFloatItems, u"32-bit Floating Point (IEEE)", 1},
      {40, "SampleType:0:3;", kFloatItems, u"24.0 Floating Point (Legacy Cantrel Format)", 3},
      {40, "SampleType:0:20;", kFloatItems, u"32-bit Floating Point (IEEE)", 1},  // a short type falls back to Float32
      // A host code the plug-in does not know leaves the type: a 20-bit file's type is offered by no item.
      {25, "SampleType:0:30;", {}, u"", 30},
      {25, "SampleType:0:10;", kFloatItems, u"32-bit Integer", 10},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.formatCode) + " text '" + c.text + "'");
    user.shown.clear();
    const Outcome outcome = edit(c.formatCode, c.text);
    // An ASSERT, because popup() below needs a recorded dialog to look at.
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(popup(kSampleTypePopup).items, kSampleTypeItems);  // never 20-bit Integer
    EXPECT_EQ(popup(kSampleTypePopup).enabled, enabledOnly(c.enabled));
    EXPECT_EQ(popup(kSampleTypePopup).value, itemIndex(c.current));
    EXPECT_EQ(outcome.result, varnapi::kResultOk);
    EXPECT_EQ(outcome.cancelled, 0);
    // No row's text names a large-file mode, so the expected mode is 0 throughout.
    EXPECT_EQ(outcome.text, settingsText(0, c.storedType));
  }
}

TEST_F(SettingsDialog, ShowsTheLayoutWithItsTitleTextsAndButtons) {
  edit(20, "");
  ASSERT_EQ(user.shown.size(), 1u);
  const tovui::ui::DialogSnapshot& dialog = user.shown[0];
  EXPECT_EQ(dialog.title, u"WAV Settings");
  EXPECT_EQ(dialog.parentWindow, &parentWindow);
  EXPECT_EQ(dialog.okButtonId, "OKButtonID");
  EXPECT_EQ(dialog.cancelButtonId, "CancelButtonID");
  std::vector<std::u16string> texts;
  for (const auto& control : dialog.controls) texts.push_back(control.text);
  // The list is compared whole and in order. It has no entries for the two popups, and a button or
  // label added to the layout has to be added here too.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"OK", u"Cancel", u"Sample Type:", u"4GB Plus Support:"}));
  EXPECT_TRUE(popup(kSampleTypePopup).checkStyle);
  EXPECT_EQ(popup(kSampleTypePopup).popupType, 3);
  EXPECT_TRUE(popup(kLargeFilePopup).checkStyle);
  EXPECT_EQ(popup(kLargeFilePopup).items,
            (std::vector<std::u16string>{u"RF64 Format", u"Multiple Data Chunks (Legacy Cantrel Format)"}));
  EXPECT_EQ(popup(kLargeFilePopup).enabled, (std::vector<bool>{true, true}));
}

TEST_F(SettingsDialog, OKHandsTheHostTheChosenTypeAfterReadingItsFormat) {
  user.Choose(kSampleTypePopup, itemIndex(u"64-bit Integer"));
  const Outcome outcome = edit(40, "SampleType:0:3;");
  // The snapshot keeps the state in which the dialog was shown, before the scripted choice: type 3
  // is still current here although 61 is stored.
  EXPECT_EQ(popup(kSampleTypePopup).ValueText(), u"24.0 Floating Point (Legacy Cantrel Format)");
  EXPECT_EQ(outcome.text, settingsText(0, 61));
  // The exact order matters: the format is read before anything is written, and the text is set
  // before the cancelled flag. The refusal tests build on this, as getSampleFormatCode() is the
  // last read before the first write.
  EXPECT_EQ(log.calls, (Calls{
                           "request.getMessageSink()",
                           "request.getDialogValue()",
                           "request.getParentWindow()",
                           "request.getAudioFormat()",
                           "format.getSettingsText()",
                           "format.getSampleFormatCode()",
                           "format.setSettingsText(" + settingsText(0, 61) + ")",
                           "request.setCancelled(0)",
                       }));
  EXPECT_TRUE(user.refused.empty());
}

// Code 20 enables the 16-bit item alone, so choosing index 6 is recorded as "choose
// SampleTypePopupID 6" and changes nothing. The dialog still closes with OK and stores type 40.
TEST_F(SettingsDialog, ADisabledTypeCannotBeChosen) {
  user.Choose(kSampleTypePopup, itemIndex(u"64-bit Integer"));
  const Outcome outcome = edit(20, "");
  EXPECT_EQ(user.refused,
            (std::vector<std::string>{"choose SampleTypePopupID " + std::to_string(itemIndex(u"64-bit Integer"))}));
  EXPECT_EQ(outcome.text, settingsText(0, 40));
}

// Mode 1 selects the second item; 0, 2 and -1 select the first. OK stores the selected position,
// so a text with mode 2 comes back with 0 when the user changes nothing.
TEST_F(SettingsDialog, LargeFileModeShowsOnlyOneAsMultipleDataChunks) {
  struct Case {
    std::string text;
    std::int64_t chosen;  // -1: left as shown
    std::int64_t shown;
    int stored;
  };
  // clang-format off
  const Case cases[] = {
      {"LargeFileSupport:0:0;", -1, 0, 0}, {"LargeFileSupport:0:1;", -1, 1, 1}, {"LargeFileSupport:0:2;", -1, 0, 0},
      {"LargeFileSupport:0:-1;", -1, 0, 0}, {"LargeFileSupport:0:2;", 1, 0, 1}, {"LargeFileSupport:0:1;", 0, 1, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " choosing " + std::to_string(c.chosen));
    // A new presenter drops the choices scripted for the previous case as well as its snapshots.
    user = ScriptedPresenter();
    if (c.chosen >= 0) user.Choose(kLargeFilePopup, c.chosen);
    const Outcome outcome = edit(40, c.text);
    EXPECT_EQ(popup(kLargeFilePopup).value, c.shown);
    // The type is 1 because the texts name no sample type and code 40 then falls back to the
    // 32-bit float item.
    EXPECT_EQ(outcome.text, settingsText(c.stored, 1));
  }
}

// A choice is scripted before closing, to show that it is discarded. The trailing "junk" shows
// that the text is not even rewritten in normal form, which would drop it.
TEST_F(SettingsDialog, CancelOrClosingLeavesTheTextAndReportsCancelled) {
  for (std::int32_t close : {kDialogResultCancel, kDialogResultNone}) {
    SCOPED_TRACE(close);
    log.calls.clear();
    user = ScriptedPresenter();
    user.Choose(kSampleTypePopup, itemIndex(u"64-bit Integer")).CloseWith(close);
    const Outcome outcome = edit(40, "SampleType:0:3;junk");
    EXPECT_EQ(outcome.result, varnapi::kResultOk);
    EXPECT_EQ(outcome.cancelled, 1);
    EXPECT_EQ(outcome.text, "SampleType:0:3;junk");
    EXPECT_EQ(log.calls.back(), "request.setCancelled(1)");
    for (const std::string& entry : log.calls) EXPECT_EQ(entry.find("setSettingsText"), std::string::npos);
  }
}

TEST_F(SettingsDialog, OKAlwaysStoresAFullText) {
  EXPECT_EQ(edit(40, "").text, "Compression:0:0;LargeFileSupport:0:0;SampleType:0:1;");
  // The old text is not merged: Compression goes from 7 to 0 and the unknown field "Other" is
  // lost.
  EXPECT_EQ(edit(40, "Compression:0:7;Other:1:kept?;").text, "Compression:0:0;LargeFileSupport:0:0;SampleType:0:1;");
}

// A small archive of one root view holding the given controls, each archived with its UI_Node layer only.
std::string craftedLayout(const std::vector<std::pair<std::string, std::string>>& controls) {
  // Values go in without escaping, so class names and ids must not contain markup characters.
  auto text = [](const std::string& element, const std::string& value) {
    return "<" + element + ">" + value + "</" + element + ">";
  };
  // Unlike text(), this takes the value as finished XML, so plain strings have to go through
  // text() first.
  auto pair = [&](const std::string& key, const std::string& value) {
    return "<prop.pair>" + text("key", key) + value + "</prop.pair>";
  };
  // Lists in the archive start with their length, followed by entries numbered from 0. The count
  // has to agree with the "section-" or "child-" entries after it.
  auto count = [&](std::size_t n) {
    return pair("count", "<int type=\"unsigned\" size=\"32\">" + std::to_string(n) + "</int>");
  };
  // A control passes an empty subViewLayer and gets one section, the UI_Node layer as section-0.
  // The root passes its own layer and gets two: the UI_SubView layer as section-0, then UI_Node as
  // section-1. The id sits in the UI_Node layer in both cases.
  auto node = [&](const std::string& className, const std::string& id, const std::string& subViewLayer) {
    std::string sections = count(subViewLayer.empty() ? 1 : 2);
    std::size_t n = 0;
    if (!subViewLayer.empty()) sections += pair("section-" + std::to_string(n++), subViewLayer);
    sections +=
        pair("section-" + std::to_string(n), "<prop.list>" + pair("sectionName", text("string", "tovui::ui::UI_Node")) +
                                                 pair("id", text("string", id)) + "</prop.list>");
    return "<prop.list>" + pair("adapter", text("string", className)) +
           pair("sections", "<prop.list>" + sections + "</prop.list>") + "</prop.list>";
  };
  std::string children = count(controls.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    children += pair("child-" + std::to_string(i), node(controls[i].first, controls[i].second, ""));
  }
  const std::string rootLayer = "<prop.list>" + pair("sectionName", text("string", "tovui::ui::UI_SubView")) +
                                pair("children", "<prop.list>" + children + "</prop.list>") + "</prop.list>";
  return "<?xml version='1.0'?><prop.map version=\"4\"><prop.list>" +
         pair("UINodeArchive", "<int type=\"unsigned\" size=\"32\">1</int>") +
         pair("root", node("tovui::ui::UI_SubView", "UI_SubView", rootLayer)) + "</prop.list></prop.map>";
}

// Class names for the "adapter" entry, which decides what kind of control a node becomes. The
// static text stands in where a test needs the wrong class under a right id.
constexpr const char* kPopup = "tovui::controls::UI_Popup";
constexpr const char* kTextButton = "tovui::controls::UI_TextButton";
constexpr const char* kStaticText = "tovui::controls::UI_StaticText";

// Four controls suffice, without labels. The sample-type items appear although the layout has
// none, so the plug-in fills that popup itself, while the large-file items have to come from the
// layout. Choosing index 0 is therefore refused, and mode 0 and type 60 are stored.
TEST_F(SettingsDialog, ACraftedLayoutWithTheFourControlsWorks) {
  tovui::SetResourceOverride("XML", "FORMATOPTIONS",
                             craftedLayout({{kPopup, kSampleTypePopup},
                                            {kPopup, kLargeFilePopup},
                                            {kTextButton, "OKButtonID"},
                                            {kTextButton, "CancelButtonID"}}));
  user.Choose(kLargeFilePopup, 0);
  const Outcome outcome = edit(40, "SampleType:0:60;");
  ASSERT_EQ(user.shown.size(), 1u);
  EXPECT_EQ(popup(kSampleTypePopup).items, kSampleTypeItems);
  EXPECT_TRUE(popup(kLargeFilePopup).items.empty());  // the crafted popup has no items of its own
  EXPECT_EQ(user.refused, (std::vector<std::string>{"choose 4GBPlusSupportPopupID 0"}));
  EXPECT_EQ(outcome.text, settingsText(0, 60));
}

// Each case swaps one entry of a working layout, either for a control with another id or for
// another class under the same id. Both kinds must end in the same error.
TEST_F(SettingsDialog, ALayoutLackingAControlOrHoldingAnotherClassIsAnInvalidTypeConversion) {
  const std::vector<std::pair<std::string, std::string>> good{{kPopup, kSampleTypePopup},
                                                              {kPopup, kLargeFilePopup},
                                                              {kTextButton, "OKButtonID"},
                                                              {kTextButton, "CancelButtonID"}};
  struct Case {
    const char* what;
    std::size_t index;
    std::pair<std::string, std::string> replacement;
  };
  // clang-format off
  const Case cases[] = {
      {"no sample-type popup", 0, {kPopup, "SomethingElse"}},
      {"sample-type popup is a static text", 0, {kStaticText, kSampleTypePopup}},
      {"sample-type popup is a button", 0, {kTextButton, kSampleTypePopup}},
      {"large-file popup is missing", 1, {kStaticText, "Label"}},
      {"large-file popup is a button", 1, {kTextButton, kLargeFilePopup}},
      {"no OK button", 2, {kTextButton, "OKButton"}},
      {"OK is a static text", 2, {kStaticText, "OKButtonID"}},
      {"Cancel is a static text", 3, {kStaticText, "CancelButtonID"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, std::string>> controls = good;
    // The index follows the order of good: 0 sample type, 1 large file, 2 OK, 3 Cancel.
    controls[c.index] = c.replacement;
    tovui::SetResourceOverride("XML", "FORMATOPTIONS", craftedLayout(controls));
    log.calls.clear();
    user.shown.clear();
    try {
      edit(40, "SampleType:0:3;");
      // Reached only if edit() returns; the failure is recorded and the loop goes on to the next
      // layout.
      ADD_FAILURE() << "no error";
    } catch (const tovcore::Error& e) {
      EXPECT_EQ(e.level(), 1);
      EXPECT_EQ(e.keyString(), "$$$/tovcore/utility/Error/InvalidTypeConversion=Invalid type conversion.");
      EXPECT_EQ(e.module(), 105u);
      EXPECT_EQ(e.code(), 21);
      EXPECT_TRUE(e.flag());
      EXPECT_EQ(e.message(), u"Invalid type conversion.");
    }
    // The controls are checked before the dialog is presented, so the user sees nothing of a
    // refused layout.
    EXPECT_TRUE(user.shown.empty());
    EXPECT_EQ(log.calls.back(), "format.getSampleFormatCode()");  // neither a text nor the cancelled flag
  }
}

TEST_F(SettingsDialog, ADamagedLayoutIsTheUILibrarysErrorAndChangesNothing) {
  for (const char* damaged :
       {"", "<prop.map version=\"4\"><prop.list>", "<prop.map version=\"3\"><prop.list/></prop.map>",
        "<prop.map version=\"4\"><prop.list/></prop.map>"}) {
    SCOPED_TRACE(damaged);
    tovui::SetResourceOverride("XML", "FORMATOPTIONS", std::string(damaged));
    log.calls.clear();
    try {
      edit(40, "SampleType:0:3;");
      ADD_FAILURE() << "no error";
    } catch (const tovcore::Error& e) {
      // rfind() with position 0 matches at the start alone, so this compares the key up to "=" and
      // leaves the message text after it open.
      EXPECT_EQ(e.keyString().rfind("$$$/tovui/NodeArchive/Damaged=", 0), 0u) << e.keyString();
    }
    EXPECT_TRUE(user.shown.empty());
    EXPECT_EQ(log.calls.back(), "format.getSampleFormatCode()");
  }
}

// Leaves out the startModule() call that SettingsDialog makes in SetUp(), so selector 15 arrives
// at a module that has not been started.
class SettingsDialogBeforeStartUp : public ModuleTest {};

// The host objects are built here and not through edit(), because the request and the format must
// still exist after the throw to show that neither was touched.
TEST_F(SettingsDialogBeforeStartUp, IsAContractViolation) {
  varnhost::HostFormat format(&log);
  format.sampleFormatCode = 40;
  format.settingsText = u"SampleType:0:3;";
  varnhost::HostSettingsDialog request(&format, &log);
  ScriptedPresenter user;
  const tovui::ui::ScopedDialogPresenter shown(&user);
  try {
    call(varnapi::kSelectorEditSettings, 0, &request);
    ADD_FAILURE() << "no contract violation";
  } catch (const tovcore::Error& e) {
    EXPECT_EQ(e.keyString(),
              "$$$/tovcore/utility/Error/Contract/InputContractViolation=An input contract violation has occurred!");
    EXPECT_EQ(e.level(), 0);
    EXPECT_EQ(e.code(), 25);
  }
  EXPECT_TRUE(user.shown.empty());
  // Still the initial value: setCancelled() was not called, so the host cannot mistake the failure
  // for a Cancel.
  EXPECT_EQ(request.cancelled, -1);
  EXPECT_EQ(varnhost::utf8(format.settingsText.c_str()), "SampleType:0:3;");
}

}  // namespace
