// policy/Marquell.admx and its en-US strings against the policies the widget reads, and the strings
// of every other language against en-US.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <vector>

#include "config/policy.h"
#include "support/test_platform.h"
#include "text/language_list.h"

namespace marquell {
namespace {

// Just enough XML for a policy template: elements, attributes, text, comments, the declaration.
struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  std::vector<XmlElement> children;

  std::string attribute(const std::string& key) const {
    const auto found = attributes.find(key);
    return found == attributes.end() ? "" : found->second;
  }
  std::vector<const XmlElement*> descendants(std::string_view wanted) const {
    std::vector<const XmlElement*> found;
    for (const XmlElement& child : children) {
      if (child.name == wanted) found.push_back(&child);
      for (const XmlElement* deeper : child.descendants(wanted)) found.push_back(deeper);
    }
    return found;
  }
};

class XmlReader {
 public:
  explicit XmlReader(std::string text) : text_(std::move(text)) {}

  XmlElement document() {
    skip_misc();
    XmlElement root = element();
    skip_misc();
    if (at_ < text_.size()) fail("content after the root element");
    return root;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(what + " at offset " + std::to_string(at_));
  }
  bool starts(std::string_view prefix) const { return text_.compare(at_, prefix.size(), prefix) == 0; }
  void skip_past(std::string_view end) {
    const auto found = text_.find(end, at_);
    if (found == std::string::npos) fail("no " + std::string(end));
    at_ = found + end.size();
  }
  void skip_space() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  void skip_misc() {
    while (true) {
      skip_space();
      if (starts("<?")) skip_past("?>");
      else if (starts("<!--")) skip_past("-->");
      else return;
    }
  }
  std::string name() {
    const std::size_t start = at_;
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == ':' ||
                                  text_[at_] == '_' || text_[at_] == '-' || text_[at_] == '.')) {
      ++at_;
    }
    if (at_ == start) fail("a name expected");
    return text_.substr(start, at_ - start);
  }
  static std::string decode(std::string text) {
    const std::pair<std::string, std::string> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
      for (std::size_t at = 0; (at = text.find(entity, at)) != std::string::npos; at += character.size()) {
        text.replace(at, entity.size(), character);
      }
    }
    return text;
  }
  XmlElement element() {
    if (!starts("<")) fail("an element expected");
    ++at_;
    XmlElement element;
    element.name = name();
    while (true) {
      skip_space();
      if (starts("/>")) {
        at_ += 2;
        return element;
      }
      if (starts(">")) break;
      const std::string key = name();
      skip_space();
      if (!starts("=\"")) fail("a quoted attribute expected");
      at_ += 2;
      const std::size_t end = text_.find('"', at_);
      if (end == std::string::npos) fail("an unterminated attribute");
      if (!element.attributes.emplace(key, decode(text_.substr(at_, end - at_))).second) fail("a repeated attribute");
      at_ = end + 1;
    }
    ++at_;
    while (true) {
      const std::size_t next = text_.find('<', at_);
      if (next == std::string::npos) fail("an unclosed element");
      element.text += decode(text_.substr(at_, next - at_));
      at_ = next;
      if (starts("<!--")) {
        skip_past("-->");
      } else if (starts("</")) {
        at_ += 2;
        if (name() != element.name) fail("a mismatched end tag");
        skip_space();
        if (!starts(">")) fail("'>' expected");
        ++at_;
        return element;
      } else {
        element.children.push_back(this->element());
      }
    }
  }

  std::string text_;
  std::size_t at_ = 0;
};

XmlElement read_template(const std::string& relative) {
  const std::string path = std::string(MARQUELL_SOURCE_DIR) + "/" + relative;
  const FileContent content = SystemPlatform().read_file(path, 1 << 20);
  if (content.status != FileContent::Status::read) throw std::runtime_error("cannot read " + path);
  return XmlReader(content.bytes).document();
}

// "$(string.Role)" gives "Role" for the kind "string".
std::string reference(const std::string& value, const std::string& kind) {
  const std::string prefix = "$(" + kind + ".";
  if (value.rfind(prefix, 0) != 0 || value.back() != ')') return "";
  return value.substr(prefix.size(), value.size() - prefix.size() - 1);
}

class PolicyTemplate : public ::testing::Test {
 protected:
  PolicyTemplate() : admx(read_template("policy/Marquell.admx")), adml(read_template("policy/en-US/Marquell.adml")) {
    for (const XmlElement* string : adml.descendants("string")) strings[string->attribute("id")] = string->text;
    for (const XmlElement* presentation : adml.descendants("presentation")) {
      presentations[presentation->attribute("id")] = presentation;
    }
  }
  std::string string_of(const std::string& value) const {
    const auto found = strings.find(reference(value, "string"));
    return found == strings.end() ? "" : found->second;
  }

  XmlElement admx, adml;
  std::map<std::string, std::string> strings;
  std::map<std::string, const XmlElement*> presentations;
};

TEST_F(PolicyTemplate, OffersEveryPolicyTheWidgetReadsAsItReadsIt) {
  const auto categories = admx.descendants("category");
  ASSERT_EQ(categories.size(), 1u);
  const std::string category = categories[0]->attribute("name");
  EXPECT_EQ(string_of(categories[0]->attribute("displayName")), "Tavrolen Marquell");

  const auto policies = admx.descendants("policy");
  EXPECT_EQ(policies.size(), std::size(POLICIES));
  for (const PolicyDefinition& definition : POLICIES) {
    SCOPED_TRACE(std::string(definition.name));
    const XmlElement* policy = nullptr;
    for (const XmlElement* candidate : policies) {
      if (candidate->attribute("name") == definition.name) policy = candidate;
    }
    ASSERT_TRUE(policy) << "no policy in the template";
    EXPECT_EQ(policy->attribute("class"), "Both");
    EXPECT_EQ(policy->attribute("key"), POLICY_KEY);
    ASSERT_EQ(policy->descendants("parentCategory").size(), 1u);
    EXPECT_EQ(policy->descendants("parentCategory")[0]->attribute("ref"), category);
    EXPECT_FALSE(string_of(policy->attribute("displayName")).empty());
    EXPECT_GT(string_of(policy->attribute("explainText")).size(), 40u);

    const std::string name(definition.name);
    if (definition.format == PolicyFormat::number && !policy->attribute("valueName").empty()) {
      // Enabled writes the top of the range (on), Disabled the bottom (off).
      EXPECT_EQ(policy->attribute("valueName"), name);
      const std::pair<const char*, std::uint32_t> states[] = {{"enabledValue", definition.maximum},
                                                               {"disabledValue", definition.minimum}};
      for (const auto& [state, expected] : states) {
        const auto values = policy->descendants(state);
        ASSERT_EQ(values.size(), 1u) << state;
        ASSERT_EQ(values[0]->descendants("decimal").size(), 1u) << state;
        EXPECT_EQ(values[0]->descendants("decimal")[0]->attribute("value"), std::to_string(expected)) << state;
      }
      EXPECT_TRUE(policy->descendants("elements").empty());
      continue;
    }
    if (const auto lists = policy->descendants("enum"); !lists.empty()) {
      // A number offered as a list: one item for each value of the range, named in the language file.
      ASSERT_EQ(lists.size(), 1u);
      EXPECT_EQ(lists[0]->attribute("valueName"), name);
      EXPECT_EQ(lists[0]->attribute("required"), "true");
      EXPECT_EQ(definition.format, PolicyFormat::number);
      std::set<std::string> offered, wanted;
      for (const XmlElement* item : lists[0]->descendants("item")) {
        EXPECT_FALSE(string_of(item->attribute("displayName")).empty());
        const auto decimals = item->descendants("decimal");
        ASSERT_EQ(decimals.size(), 1u);
        EXPECT_TRUE(offered.insert(decimals[0]->attribute("value")).second) << "a value offered twice";
      }
      for (std::uint32_t value = definition.minimum; value <= definition.maximum; ++value) {
        wanted.insert(std::to_string(value));
      }
      EXPECT_EQ(offered, wanted);
      const auto presentation = presentations.find(reference(policy->attribute("presentation"), "presentation"));
      ASSERT_NE(presentation, presentations.end()) << "no presentation";
      const auto boxes = presentation->second->descendants("dropdownList");
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0]->attribute("refId"), lists[0]->attribute("id"));
      continue;
    }
    const char* element_kind = definition.format == PolicyFormat::number ? "decimal" : "text";
    const auto elements = policy->descendants(element_kind);
    ASSERT_EQ(elements.size(), 1u) << "one " << element_kind << " element";
    const XmlElement& element = *elements[0];
    EXPECT_EQ(element.attribute("valueName"), name);
    EXPECT_EQ(element.attribute("required"), "true");
    if (definition.format == PolicyFormat::number) {
      EXPECT_EQ(element.attribute("minValue"), std::to_string(definition.minimum));
      EXPECT_EQ(element.attribute("maxValue"), std::to_string(definition.maximum));
    } else {
      EXPECT_EQ(element.attribute("maxLength"), std::to_string(definition.maximum));
      EXPECT_TRUE(element.attribute("expandable").empty()) << "REG_EXPAND_SZ is not read";
    }
    const auto presentation = presentations.find(reference(policy->attribute("presentation"), "presentation"));
    ASSERT_NE(presentation, presentations.end()) << "no presentation";
    const auto boxes =
        presentation->second->descendants(definition.format == PolicyFormat::number ? "decimalTextBox" : "textBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->attribute("refId"), element.attribute("id"));
  }
}

TEST_F(PolicyTemplate, AnOnOffValueIsEnabledOrDisabledAndTheTypedNameAndReasonRulesAreLists) {
  for (const PolicyDefinition& definition : POLICIES) {
    const bool on_off = definition.format == PolicyFormat::number && definition.maximum - definition.minimum == 1;
    const bool listed = definition.policy == Policy::require_typed_name || definition.policy == Policy::require_reason;
    if (!on_off && !listed) continue;
    SCOPED_TRACE(std::string(definition.name));
    for (const XmlElement* policy : admx.descendants("policy")) {
      if (policy->attribute("name") != definition.name) continue;
      EXPECT_EQ(policy->descendants("enum").size(), listed ? 1u : 0u);
      EXPECT_EQ(policy->attribute("valueName").empty(), listed);
    }
  }
}

TEST_F(PolicyTemplate, EveryStringItNamesIsInTheLanguageFile) {
  const std::regex named(R"(\$\((string|presentation)\.([A-Za-z0-9_]+)\))");
  const std::string text = SystemPlatform().read_file(std::string(MARQUELL_SOURCE_DIR) + "/policy/Marquell.admx", 1 << 20).bytes;
  int references = 0;
  for (auto match = std::sregex_iterator(text.begin(), text.end(), named); match != std::sregex_iterator(); ++match) {
    ++references;
    const std::string kind = (*match)[1], id = (*match)[2];
    if (kind == "string") EXPECT_TRUE(strings.count(id)) << id;
    else EXPECT_TRUE(presentations.count(id)) << id;
  }
  EXPECT_GT(references, 10);
}

// The shape of a presentation: each element with its attributes and, for a default value, its
// text; what a person reads (labels, the text of a list or box) left out.
std::string shape(const XmlElement& element) {
  std::string out = "<" + element.name;
  for (const auto& [key, value] : element.attributes) out += " " + key + "=" + value;
  out += ">";
  if (element.name == "defaultValue") out += element.text;
  for (const XmlElement& child : element.children) {
    if (child.name != "label") out += shape(child);
  }
  return out + "</" + element.name + ">";
}

TEST_F(PolicyTemplate, EveryLanguageHasExactlyTheStringsAndPresentationsOfEnglish) {
  // Each listed language has its folder, and no folder is left out of the list.
  std::set<std::string> locales, folders;
  for (const LanguageResources& listed : LANGUAGE_RESOURCES) locales.emplace(listed.policy_locale);
  for (const auto& entry : std::filesystem::directory_iterator(std::string(MARQUELL_SOURCE_DIR) + "/policy")) {
    if (entry.is_directory()) folders.insert(entry.path().filename().string());
  }
  EXPECT_EQ(folders, locales);
  std::map<std::string, std::string> english_shapes;
  for (const auto& [id, presentation] : presentations) english_shapes[id] = shape(*presentation);
  for (const std::string& locale : locales) {
    SCOPED_TRACE(locale);
    const XmlElement translated = read_template("policy/" + locale + "/Marquell.adml");
    std::map<std::string, std::string> translated_strings, translated_shapes;
    for (const XmlElement* string : translated.descendants("string")) {
      EXPECT_TRUE(translated_strings.emplace(string->attribute("id"), string->text).second) << string->attribute("id");
      EXPECT_FALSE(string->text.empty()) << string->attribute("id");
    }
    for (const XmlElement* presentation : translated.descendants("presentation")) {
      translated_shapes[presentation->attribute("id")] = shape(*presentation);
      for (const XmlElement* label : presentation->descendants("label")) EXPECT_FALSE(label->text.empty());
    }
    std::set<std::string> ids, translated_ids;
    for (const auto& [id, text] : strings) ids.insert(id);
    for (const auto& [id, text] : translated_strings) translated_ids.insert(id);
    EXPECT_EQ(translated_ids, ids);
    EXPECT_EQ(translated_shapes, english_shapes);
    // The product's name and the values a policy takes stay as they are.
    EXPECT_EQ(translated_strings["TavrolenMarquell"], "Tavrolen Marquell");
    for (const char* value : {"#ef4444", "22:00-06:00", "Sat-Sun 00:00-24:00", "shutdown.exe /s /t 0 /d p:0:0 /c"}) {
      std::string all;
      for (const auto& [id, text] : translated_strings) all += text;
      EXPECT_NE(all.find(value), std::string::npos) << value;
    }
  }
}

}  // namespace
}  // namespace marquell
