// The UI library's node archive reader and resource manager, on the layout embedded in the built module: every
// node with its class, id, bounds, texts and archived properties; and the reader's refusals of damaged archives.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tovcore/Error.h"
#include "tovui/Controls.h"
#include "tovui/NodeArchive.h"
#include "tovui/ResourceManager.h"

namespace {

using tovui::archive::PropertyList;
using tovui::archive::Value;
using tovui::archive::ValueKind;
using tovui::ui::UI_Rect;

// The module loaded as a host loads it; its resources are read in place.
class ModuleResources : public ::testing::Test {
 protected:
  // The handle is opened before the resource manager receives it, because members are initialised
  // in the order they are declared. A failed dlopen leaves null here; the constructor lets that
  // pass, and SetUp reports it. RTLD_LOCAL keeps the module's symbols from resolving references in
  // libraries loaded later.
  ModuleResources() : handle(dlopen(VARNWAV_MODULE_PATH, RTLD_NOW | RTLD_LOCAL)), resources(handle) {}
  // Every view that the manager hands out points into the mapped module, so none may be kept past
  // the end of its test. GoogleTest builds a new fixture for each test, so each test opens and
  // closes the module itself.
  ~ModuleResources() override {
    if (handle != nullptr) dlclose(handle);
  }
  // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the handle
  // without checking it. dlerror gives the reason for the dlopen that failed in the constructor.
  void SetUp() override { ASSERT_NE(handle, nullptr) << dlerror(); }

  // Throws when the layout is missing, since the ASSERT macros need a function that returns void.
  // GoogleTest reports the exception as a failure of the calling test.
  std::string_view layout() const {
    const auto found = resources.FindResource("XML", "FormatOptions");
    if (!found) throw std::runtime_error("the module holds no layout");
    return *found;
  }

  // Must stay declared above resources, which is constructed from it.
  void* handle;
  tovui::OS_ResourceManager resources;
};

// Read in binary mode so that the embedded copy can be compared byte for byte. If the file can't
// be opened the result is an empty string, and the comparison with the embedded layout then fails.
std::string sourceLayout() {
  std::ifstream in(std::string(VARNWAV_SOURCE_DIR) + "/resources/FormatOptions.xml", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first check ties the embedded bytes to the source file; the two loops then cover names that
// must match and names that must not.
TEST_F(ModuleResources, FindsTheLayoutByTypeAndNameInAnyLetterCase) {
  EXPECT_EQ(layout(), sourceLayout());
  for (const auto& [type, name] : std::vector<std::pair<std::string, std::string>>{
           {"XML", "FORMATOPTIONS"}, {"xml", "formatoptions"}, {"Xml", "FormatOptions"}}) {
    const auto found = resources.FindResource(type, name);
    ASSERT_TRUE(found.has_value()) << type << " " << name;
    // Compares addresses, not contents: a manager that returned a copy would give equal text at
    // another address and fail here.
    EXPECT_EQ(found->data(), layout().data()) << "read in place";
  }
  // Near misses: a name one letter short, a name one letter long, a type one letter short, empty
  // strings, and the right name under another type. Comparing only a common prefix would wrongly
  // accept some of these.
  for (const auto& [type, name] : std::vector<std::pair<std::string, std::string>>{{"XML", "FormatOption"},
                                                                                   {"XML", "FormatOptionsX"},
                                                                                   {"XM", "FormatOptions"},
                                                                                   {"", ""},
                                                                                   {"RCDATA", "FORMATOPTIONS"}}) {
    EXPECT_FALSE(resources.FindResource(type, name).has_value()) << type << " " << name;
  }
}

TEST_F(ModuleResources, OtherModulesAndNoModuleHoldNone) {
  // RTLD_NOLOAD loads nothing: it returns a handle only if the library is already in the process,
  // and null otherwise. The handle still counts as a reference, so the dlclose below is needed to
  // balance it.
  void* core = dlopen("libtovcore.so", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(core, nullptr);
  EXPECT_FALSE(tovui::OS_ResourceManager(core).FindResource("XML", "FormatOptions").has_value());
  dlclose(core);
  // A null handle is a valid argument, and the lookup then finds nothing.
  EXPECT_FALSE(tovui::OS_ResourceManager(nullptr).FindResource("XML", "FormatOptions").has_value());
}

TEST_F(ModuleResources, AnOverrideStandsInForTheModulesResourceUntilRemoved) {
  // The override is set through a free function, not through the fixture's manager, so it outlives
  // this test unless it is removed. It is set in lower case and looked up in upper case, which
  // shows that overrides ignore letter case as well.
  tovui::SetResourceOverride("xml", "formatoptions", std::string("crafted"));
  EXPECT_EQ(resources.FindResource("XML", "FORMATOPTIONS"), std::optional<std::string_view>("crafted"));
  // Passing nullopt removes the override, here under a third spelling of the name. The check above
  // is an EXPECT and not an ASSERT, so this line runs even if that check fails and later tests see
  // the module's own layout.
  tovui::SetResourceOverride("XML", "FormatOptions", std::nullopt);
  EXPECT_EQ(resources.FindResource("XML", "FORMATOPTIONS"), layout());
}

// One node of the layout, in depth-first order.
struct ExpectedNode {
  // 0 for the root, and one more for each level below it.
  int depth;
  // Must be one of the constants below and not a literal of the same text, because isContainer and
  // expectedLayer compare the pointer.
  const char* className;
  // Not unique: several rows share "UI_SubView" or "UI_StaticText", so nodes are matched to rows
  // by position and never looked up by id.
  const char* id;
  UI_Rect bounds;
  std::uint32_t constraints;
  // False for the rows that are not containers, whose archived flag is false too.
  bool horizontal;                    // containers: their auto layout direction
  bool scaleChildren;                 // containers
  // The raw form, with its parentheses and its "$$$" key, as GetArchivedText returns it;
  // TextsAreLocalizationKeysInParentheses checks the text shown to the user.
  std::u16string text;                // buttons and static texts, as archived
  std::vector<std::u16string> items;  // popups, as archived
};

constexpr const char* kSubView = "tovui::ui::UI_SubView";
constexpr const char* kLayoutView = "tovui::ui::UI_LayoutView";
constexpr const char* kTextButton = "tovui::controls::UI_TextButton";
constexpr const char* kStaticText = "tovui::controls::UI_StaticText";
constexpr const char* kPopup = "tovui::controls::UI_Popup";

// The order of the rows matters: row i is compared with node i of both flatten and flattenArchive,
// which list a parent before its children. The root is row 0, its first child is row 1, that
// child's two buttons are rows 2 and 3, and the root's second child is row 4. A node added to the
// layout needs its row at the same place here.
const std::vector<ExpectedNode> kLayoutNodes{
    {0, kSubView, "UI_SubView", {12, 56, 275, 100}, 12, false, true, {}, {}},
    {1, kSubView, "UI_SubView", {9, 69, 251, 20}, 4, true, false, {}, {}},
    {2, kTextButton, "OKButtonID", {82, 0, 80, 19}, 5, false, false, u"($$$/VarnWAV/FormatOptionsXML/OK=OK)", {}},
    {2,
     kTextButton,
     "CancelButtonID",
     {170, 0, 80, 19},
     5,
     false,
     false,
     u"($$$/VarnWAV/FormatOptionsXML/Cancel=Cancel)",
     {}},
    {1, kLayoutView, "UI_SubView", {9, 12, 251, 43}, 4, true, false, {}, {}},
    {2, kSubView, "UI_SubView", {0, 0, 58, 43}, 0, false, true, {}, {}},
    {3,
     kStaticText,
     "UI_StaticText",
     {0, 0, 58, 19},
     0,
     false,
     false,
     u"($$$/VarnWAV/FormatOptionsXML/SampleType=Sample Type:)",
     {}},
    {3,
     kStaticText,
     "UI_StaticText",
     {0, 23, 58, 19},
     0,
     false,
     false,
     u"($$$/VarnWAV/FormatOptionsXML/4GBPlusSupport=4GB Plus Support:)",
     {}},
    {2, kSubView, "UI_SubView", {63, 0, 188, 43}, 12, false, true, {}, {}},
    {3, kPopup, "SampleTypePopupID", {0, 0, 188, 19}, 4, false, false, {}, {}},
    {3,
     kPopup,
     "4GBPlusSupportPopupID",
     {0, 24, 188, 19},
     4,
     false,
     false,
     {},
     {u"($$$/VarnWAV/FormatOptionsXML/RF64Format=RF64 Format)",
      u"($$$/VarnWAV/FormatOptionsXML/MultipleDataChunks=Multiple Data Chunks (Legacy Cantrel Format))"}},
};

// Compares pointers, which works because the rows hold these very constants. Buttons, static texts
// and popups are not containers, although they too derive from UI_SubView.
bool isContainer(const ExpectedNode& node) { return node.className == kSubView || node.className == kLayoutView; }

// Lists the node itself first and then each child's whole subtree in index order. The pointers in
// the result own nothing, so the caller must keep its reference to the root for as long as it uses
// them.
void flatten(tovui::ui::UI_Node* node, int depth, std::vector<std::pair<tovui::ui::UI_Node*, int>>& out) {
  out.emplace_back(node, depth);
  for (std::size_t i = 0; i < node->ChildCount(); ++i) flatten(node->GetChild(i), depth + 1, out);
}

// The archived node lists, depth first, as the reader gives them.
void flattenArchive(const PropertyList& node, std::vector<const PropertyList*>& out) {
  // Points into the archive passed in, which must outlive the result.
  out.push_back(&node);
  const PropertyList& sections = *tovui::archive::GetList(node, "sections");
  const PropertyList* subView = nullptr;
  // Children are archived in the UI_SubView layer of a node, whatever its own class is, so that
  // section is searched for by name. The kind is tested first because one of the entries is the
  // section count, a number and not a list.
  for (const auto& entry : sections.entries) {
    if (entry.value.kind == ValueKind::List && tovui::archive::GetString(entry.value.list, "sectionName") == kSubView) {
      subView = &entry.value.list;
    }
  }
  const PropertyList* children = subView != nullptr ? tovui::archive::GetList(*subView, "children") : nullptr;
  // A node without a children list is a leaf, and the recursion ends here.
  if (children == nullptr) return;
  for (const auto& entry : children->entries) {
    // The children list starts with a number under "count"; its other entries are the child nodes
    // themselves.
    if (entry.key != "count") flattenArchive(entry.value.list, out);
  }
}

TEST_F(ModuleResources, TheLayoutsNodesWithTheirClassesIdsBoundsAndTexts) {
  const PropertyList archive = tovui::archive::ReadNodeArchive(layout());
  ASSERT_EQ(archive.entries.size(), 2u);
  EXPECT_EQ(archive.entries[0].key, "UINodeArchive");
  EXPECT_EQ(archive.entries[0].value.kind, ValueKind::UnsignedInt);
  EXPECT_EQ(archive.entries[0].value.integer, 1);
  EXPECT_EQ(archive.entries[1].key, "root");
  const tovui::RefPtr<tovui::ui::UI_Node> root = tovui::ui::UnarchiveNode(archive.entries[1].value.list, nullptr);

  std::vector<std::pair<tovui::ui::UI_Node*, int>> nodes;
  flatten(root.get(), 0, nodes);
  // Fatal, because the loop below indexes the expected rows with the same i.
  ASSERT_EQ(nodes.size(), kLayoutNodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const ExpectedNode& expected = kLayoutNodes[i];
    tovui::ui::UI_Node* node = nodes[i].first;
    // Adds the index and the id to every failure message in this turn of the loop; the id alone
    // would not tell the nodes apart.
    SCOPED_TRACE("node " + std::to_string(i) + " " + expected.id);
    EXPECT_EQ(nodes[i].second, expected.depth);
    EXPECT_STREQ(node->ClassName(), expected.className);
    EXPECT_EQ(node->GetID(), expected.id);
    EXPECT_EQ(node->GetBounds(), expected.bounds);
    EXPECT_EQ(node->GetConstraints(), expected.constraints);
    EXPECT_TRUE(node->IsVisible());
    EXPECT_TRUE(node->GetTooltip().empty());
    // Every node of this layout is a UI_SubView, the controls included, so the auto layout flags
    // can be checked on all of them. The check is fatal because the pointer is used right after
    // it.
    const auto* view = dynamic_cast<tovui::ui::UI_SubView*>(node);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->LayoutChildren(), isContainer(expected));
    EXPECT_EQ(view->AutoLayout(), isContainer(expected));
    EXPECT_EQ(view->AutoLayoutHorizontal(), expected.horizontal);
    EXPECT_EQ(view->AutoLayoutMaintainMargins(), isContainer(expected));
    EXPECT_EQ(view->AutoLayoutScaleChildren(), expected.scaleChildren);
    if (const auto* button = dynamic_cast<tovui::controls::UI_TextButton*>(node)) {
      EXPECT_EQ(button->GetArchivedText(), expected.text);
    }
    if (const auto* text = dynamic_cast<tovui::controls::UI_StaticText*>(node)) {
      EXPECT_EQ(text->GetArchivedText(), expected.text);
      EXPECT_FALSE(text->WantsFocus());
    }
    if (const auto* popup = dynamic_cast<tovui::controls::UI_Popup*>(node)) {
      // Only the number of items is checked here: none in the first popup and two in the second.
      // Their texts are compared in the two tests that follow.
      ASSERT_EQ(popup->GetItemCount(), static_cast<std::int64_t>(expected.items.size()));
      // -1 in both popups, also in the one that has items.
      EXPECT_EQ(popup->GetValue(), -1);
      EXPECT_TRUE(popup->WantsFocus());
    }
  }
}

// Unlike GetArchivedText, GetText gives the text behind the key:
// "($$$/VarnWAV/FormatOptionsXML/OK=OK)" becomes "OK". Only the outer parentheses are dropped, so
// the last item keeps the pair inside "Multiple Data Chunks (Legacy Cantrel Format)".
TEST_F(ModuleResources, TextsAreLocalizationKeysInParentheses) {
  const PropertyList archive = tovui::archive::ReadNodeArchive(layout());
  const tovui::RefPtr<tovui::ui::UI_Node> root =
      tovui::ui::UnarchiveNode(*tovui::archive::GetList(archive, "root"), nullptr);
  std::vector<std::pair<tovui::ui::UI_Node*, int>> nodes;
  flatten(root.get(), 0, nodes);
  std::vector<std::u16string> texts;
  for (const auto& [node, depth] : nodes) {
    if (const auto* button = dynamic_cast<tovui::controls::UI_TextButton*>(node)) texts.push_back(button->GetText());
    if (const auto* text = dynamic_cast<tovui::controls::UI_StaticText*>(node)) texts.push_back(text->GetText());
    if (const auto* popup = dynamic_cast<tovui::controls::UI_Popup*>(node)) {
      // The first popup is archived without items and so adds nothing to the list of texts.
      for (std::int64_t item = 0; item < popup->GetItemCount(); ++item) texts.push_back(popup->GetItemText(item));
    }
  }
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"OK", u"Cancel", u"Sample Type:", u"4GB Plus Support:", u"RF64 Format",
                                                u"Multiple Data Chunks (Legacy Cantrel Format)"}));
}

// An archived list as text, "key=value" separated by spaces; the section name and the children are left out.
std::string describe(const PropertyList& list);

// Each kind is written in its own way, so a value of the wrong kind fails even when its content is
// right: a signed 1 is "1", an unsigned 1 is "1u", a UString stands in double quotes and a String
// in single ones. Lists recurse through the overload declared above.
std::string describe(const Value& value) {
  switch (value.kind) {
    case ValueKind::SignedInt: return std::to_string(value.integer);
    case ValueKind::UnsignedInt: return std::to_string(value.integer) + "u";
    case ValueKind::Float: {
      // A stream writes 11 as "11", where std::to_string would write "11.000000".
      std::ostringstream out;
      out << value.number << "f";
      return out.str();
    }
    case ValueKind::Boolean: return value.boolean ? "true" : "false";
    case ValueKind::UString: return "\"" + tovcore::UTF16ToUTF8(value.utext) + "\"";
    case ValueKind::String: return "'" + value.text + "'";
    case ValueKind::List: return "{" + describe(value.list) + "}";
    case ValueKind::Array: {
      std::string out = "[";
      // The opening bracket already makes the length 1, so a comma is written only from the second
      // item on. Items stand without quotes, and an empty array gives "[]".
      for (const auto& item : value.items) out += (out.size() > 1 ? "," : "") + tovcore::UTF16ToUTF8(item);
      return out + "]";
    }
  }
  return "?";
}

// Keeps the entries in archive order, so comparing the result checks the order of the properties
// as well as their values. The two keys left out are checked elsewhere: the section name by the
// calling test, the children by walking them.
std::string describe(const PropertyList& list) {
  std::string out;
  for (const auto& entry : list.entries) {
    if (entry.key == "sectionName" || entry.key == "children") continue;
    out += (out.empty() ? "" : " ") + entry.key + "=" + describe(entry.value);
  }
  return out;
}

// Spells a flag as describe does.
std::string b(bool v) { return v ? "true" : "false"; }

// What each class layer of a node holds, from the node's row.
std::string expectedLayer(const std::string& layer, const ExpectedNode& node) {
  const UI_Rect& r = node.bounds;
  // The strings from here on must match what describe writes to the letter, including order,
  // spaces, quotes and the "u" and "f" suffixes. A row with constraints 12, for example, gives
  // "constraints=12u" inside its braces.
  if (layer == "tovui::ui::UI_Node") {
    return "id='" + std::string(node.id) + "' bounds={.aptype=1 left=" + std::to_string(r.left) +
           " top=" + std::to_string(r.top) + " width=" + std::to_string(r.width) +
           " height=" + std::to_string(r.height) +
           "} visible=true tooltip=\"\" Constraints={.aptype=4 constraints=" + std::to_string(node.constraints) + "u}";
  }
  if (layer == kSubView) {
    const bool container = isContainer(node);
    return "LayoutChildren=" + b(container) + " AutoLayout=" + b(container) +
           " AutoLayout_Horizontal=" + b(node.horizontal) + " AutoLayout_MaintainMargins=" + b(container) +
           " AutoLayout_ScaleChildren=" + b(node.scaleChildren);
  }
  // This layer archives nothing but its section name, which describe leaves out.
  if (layer == kLayoutView) return "";
  if (layer == "tovui::controls::UI_Control") {
    // Static texts are the only controls in the layout that don't take the focus.
    return "enabled=true downState=false suppressFocusDrawing=false wantsFocus=" + b(node.className != kStaticText);
  }
  if (layer == "tovui::controls::UI_Button") {
    return "cornerRadius=3 strokeSize1=1 strokeSize2=2 springLoaded=true changeFocusOnClick=true "
           "defaultAppearance=false notificationOnMouseDown=false contentOffsetX=0 contentOffsetY=0 downOffsetX=0 "
           "downOffsetY=0";
  }
  const std::string text = "\"" + tovcore::UTF16ToUTF8(node.text) + "\"";
  if (layer == kTextButton) return "text=" + text + " textAlignment={.aptype=2 selected=1} textIndent=2";
  if (layer == kStaticText) {
    return "text=" + text +
           " fontSize=11f multiLine=false alignment={.aptype=2 selected=2} "
           "textTruncation={.aptype=2 selected=2}";
  }
  if (layer == kPopup) {
    std::string items;
    for (const auto& item : node.items) items += (items.empty() ? "" : ",") + tovcore::UTF16ToUTF8(item);
    return "fontSize=11f drawDivider=true alwaysNotify=false popupType={.aptype=2 selected=0} items=[" + items + "]";
  }
  // No archived section reads like this, so a class layer without an expectation here fails with
  // its name in the message.
  return "unknown layer " + layer;
}

TEST_F(ModuleResources, EveryNodeArchivesEachOfItsClassLayersWithItsProperties) {
  const PropertyList archive = tovui::archive::ReadNodeArchive(layout());
  const PropertyList& rootList = *tovui::archive::GetList(archive, "root");
  std::vector<const PropertyList*> archived;
  // The archived lists and the live nodes are walked in the same depth-first order, so index i
  // means the same node in both and in kLayoutNodes.
  flattenArchive(rootList, archived);
  const tovui::RefPtr<tovui::ui::UI_Node> root = tovui::ui::UnarchiveNode(rootList, nullptr);
  std::vector<std::pair<tovui::ui::UI_Node*, int>> nodes;
  flatten(root.get(), 0, nodes);
  ASSERT_EQ(archived.size(), kLayoutNodes.size());
  for (std::size_t i = 0; i < archived.size(); ++i) {
    SCOPED_TRACE("node " + std::to_string(i) + " " + kLayoutNodes[i].id);
    EXPECT_EQ(tovui::archive::GetString(*archived[i], "adapter"), kLayoutNodes[i].className);
    const PropertyList& sections = *tovui::archive::GetList(*archived[i], "sections");
    const std::vector<std::string> layers = nodes[i].first->ClassLayers();
    // The first entry is the number of sections. Comparing its description also checks its kind: a
    // node of four layers must give "4u", not "4".
    EXPECT_EQ(describe(sections.entries.at(0).value), std::to_string(layers.size()) + "u");
    // One more entry than there are layers, for the count. Fatal, since the loop indexes the
    // entries.
    ASSERT_EQ(sections.entries.size(), layers.size() + 1);
    for (std::size_t s = 0; s < layers.size(); ++s) {
      // Shifted by one past the count: the layer at index 0 is entry 1, with the key "section-0".
      const auto& entry = sections.entries[s + 1];
      EXPECT_EQ(entry.key, "section-" + std::to_string(s));
      EXPECT_EQ(tovui::archive::GetString(entry.value.list, "sectionName"), layers[s]);
      EXPECT_EQ(describe(entry.value.list), expectedLayer(layers[s], kLayoutNodes[i])) << layers[s];
    }
  }
}

// Wraps a value in an otherwise well-formed archive, so a refusal comes from that value. The text
// goes in unescaped, which lets a case put two elements or broken content in its place.
std::string archiveWith(const std::string& rootValue) {
  return "<?xml version='1.0'?><prop.map version=\"4\"><prop.list>"
         "<prop.pair><key>UINodeArchive</key><int type=\"unsigned\" size=\"32\">1</int></prop.pair>"
         "<prop.pair><key>root</key>" +
         rootValue + "</prop.pair></prop.list></prop.map>";
}

// Gives depth lists, one inside the other, around a single true value; archiveWith puts one more
// list around them, so nested(40) is read as 41 levels.
std::string nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<prop.list><prop.pair><key>k</key>";
    close = "</prop.pair></prop.list>" + close;
  }
  return open + "<true/>" + close;
}

// Passes only if the action throws the library's error with this one key. An exception of another
// type is not caught here, and GoogleTest reports it as a failure of the test.
void expectDamaged(const std::function<void()>& read, const std::string& what) {
  try {
    read();
    ADD_FAILURE() << "accepted: " << what;
  } catch (const tovcore::Error& e) {
    // The key string still holds its "@0" placeholder, so it is the same whatever the damage was;
    // the description passed in tells the cases apart.
    EXPECT_EQ(e.keyString(), "$$$/tovui/NodeArchive/Damaged=The dialog layout is damaged: @0.") << what;
    EXPECT_EQ(e.level(), 1);
  }
}

// The two range cases sit just past the limits: 2147483648 is one more than the largest signed
// 32-bit value, and 4294967296 is one more than the largest unsigned one.
TEST(NodeArchive, RefusesDamagedArchivesWithTheUILibrarysError) {
  // clang-format off
  const std::pair<const char*, std::string> cases[] = {
      {"not XML", "<prop.map version=\"4\"><prop.list>"},
      {"empty", ""},
      {"another root element", "<map version=\"4\"><prop.list/></map>"},
      {"another version", "<prop.map version=\"3\"><prop.list/></prop.map>"},
      {"two lists", "<prop.map version=\"4\"><prop.list/><prop.list/></prop.map>"},
      {"a pair without its key", "<prop.map version=\"4\"><prop.list><prop.pair><true/></prop.pair></prop.list></prop.map>"},
      {"a pair with two values", archiveWith("<true/><false/>")},
      {"an unknown value element", archiveWith("<double>1</double>")},
      {"an int of 16 bits", archiveWith("<int type=\"signed\" size=\"16\">1</int>")},
      {"a negative unsigned", archiveWith("<int type=\"unsigned\" size=\"32\">-1</int>")},
      {"a signed beyond 32 bits", archiveWith("<int type=\"signed\" size=\"32\">2147483648</int>")},
      {"an unsigned beyond 32 bits", archiveWith("<int type=\"unsigned\" size=\"32\">4294967296</int>")},
      {"digits and junk", archiveWith("<int type=\"signed\" size=\"32\">12x</int>")},
      {"an empty int", archiveWith("<int type=\"signed\" size=\"32\"></int>")},
      {"a float that is not a number", archiveWith("<float>eleven</float>")},
      {"an array without its type", archiveWith("<array><ustring>a</ustring></array>")},
      {"an array of strings", archiveWith("<array><array.type>string</array.type></array>")},
      {"an array holding another element", archiveWith("<array><array.type>ustring</array.type><string>a</string></array>")},
      {"lists nested too deeply", archiveWith(nested(200))},
  };
  // clang-format on
  for (const auto& [what, xml] : cases) {
    expectDamaged([&] { tovui::archive::ReadNodeArchive(xml); }, what);
  }
  // The counterpart to the case of 200 levels: moderate nesting must still be read, so the
  // reader's limit lies between the two.
  EXPECT_NO_THROW(tovui::archive::ReadNodeArchive(archiveWith(nested(40))));
}

// The sections text must bring its own count entry, which is what lets a case give a count that
// doesn't match the sections.
std::string nodeList(const std::string& adapter, const std::string& sections) {
  return "<prop.list><prop.pair><key>adapter</key><string>" + adapter +
         "</string></prop.pair>"
         "<prop.pair><key>sections</key><prop.list>" +
         sections + "</prop.list></prop.pair></prop.list>";
}

std::string section(int index, const std::string& name, const std::string& properties) {
  return "<prop.pair><key>section-" + std::to_string(index) +
         "</key><prop.list><prop.pair><key>sectionName</key>"
         "<string>" +
         name + "</string></prop.pair>" + properties + "</prop.list></prop.pair>";
}

// Serves for sections and for children, as both lists use the same key.
std::string count(int n) {
  return "<prop.pair><key>count</key><int type=\"unsigned\" size=\"32\">" + std::to_string(n) + "</int></prop.pair>";
}

TEST(NodeArchive, RefusesDamagedNodes) {
  // The archives below are well-formed property lists; what is wrong is what they say about a
  // node.
  const std::string nodeLayer = "tovui::ui::UI_Node";
  // clang-format off
  const std::pair<const char*, std::string> cases[] = {
      {"an unknown class", nodeList("tovui::ui::UI_Window", count(1) + section(0, nodeLayer, ""))},
      {"no sections", "<prop.list><prop.pair><key>adapter</key><string>tovui::ui::UI_Node</string></prop.pair></prop.list>"},
      {"more sections counted than given", nodeList(nodeLayer, count(2) + section(0, nodeLayer, ""))},
      {"a section of another class", nodeList(nodeLayer, count(1) + section(0, kPopup, ""))},
      {"a bounds list of another kind",
       nodeList(nodeLayer, count(1) + section(0, nodeLayer,
                                              "<prop.pair><key>bounds</key><prop.list><prop.pair><key>.aptype</key>"
                                              "<int type=\"signed\" size=\"32\">2</int></prop.pair></prop.list></prop.pair>"))},
      {"a negative width",
       nodeList(nodeLayer, count(1) + section(0, nodeLayer,
                                              "<prop.pair><key>bounds</key><prop.list><prop.pair><key>.aptype</key>"
                                              "<int type=\"signed\" size=\"32\">1</int></prop.pair><prop.pair><key>width"
                                              "</key><int type=\"signed\" size=\"32\">-5</int></prop.pair></prop.list>"
                                              "</prop.pair>"))},
      {"visible that is not a flag",
       nodeList(nodeLayer, count(1) + section(0, nodeLayer, "<prop.pair><key>visible</key><ustring>yes</ustring></prop.pair>"))},
      {"more children counted than given",
       nodeList(kSubView, count(1) + section(0, kSubView, "<prop.pair><key>children</key><prop.list>" + count(1) +
                                                              "</prop.list></prop.pair>"))},
  };
  // clang-format on
  for (const auto& [what, node] : cases) {
    // Reading and unarchiving both run inside the action, so a refusal by either step counts. The
    // archive is a local there because UnarchiveNode works on a list inside it.
    expectDamaged(
        [&] {
          const PropertyList archive = tovui::archive::ReadNodeArchive(archiveWith(node));
          tovui::ui::UnarchiveNode(*tovui::archive::GetList(archive, "root"), nullptr);
        },
        what);
  }
}

TEST(NodeArchive, ViewsNestedTooDeeplyAreRefusedNotFollowed) {
  // The innermost view, without children. The 40 turns of the loop each put one more view around
  // it, which makes 41. Each turn adds four property lists, for the node, its sections, the
  // section and the children, so the lists nest about four times as deep as the views.
  std::string node = nodeList(kSubView, count(1) + section(0, kSubView, ""));
  for (int depth = 0; depth < 40; ++depth) {
    node = nodeList(kSubView, count(1) + section(0, kSubView,
                                                 "<prop.pair><key>children</key><prop.list>" + count(1) +
                                                     "<prop.pair><key>child-0</key>" + node +
                                                     "</prop.pair></prop.list></prop.pair>"));
  }
  expectDamaged(
      [&] {
        const PropertyList archive = tovui::archive::ReadNodeArchive(archiveWith(node));
        tovui::ui::UnarchiveNode(*tovui::archive::GetList(archive, "root"), nullptr);
      },
      "41 levels of views");
  // Read after expectDamaged has returned, when unwinding has already destroyed the action's
  // locals.
  EXPECT_EQ(tovui::RefCounted::LiveCount(), 0);  // the levels built before the refusal are released
}

}  // namespace
