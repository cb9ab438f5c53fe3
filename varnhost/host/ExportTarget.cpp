/*
 * Reads and edits a settings text of key:type:value; entries and settles it against the host's
 * format code. Reading, editing and checking share one walk, forEachEntry, whose callback returns
 * true to stop; its Entry views point into the walked text, so that text must outlive the visit.
 * ExportTarget holds two fields that can disagree, and reconciledSampleType decides between them;
 * formatCodeKeeping searches that same rule backwards for a code that leaves a type alone. Edits
 * follow the plug-in's reading, in which the first readable entry for a key counts, while
 * settingsTextProblem is stricter and also reports duplicates and unreadable parts.
 */
#include "ExportTarget.h"

#include <algorithm>
#include <limits>

#include "HostSampleCodec.h"

namespace varnhost {

namespace {

constexpr std::int32_t kDefaultSampleType = kTypeFloat32;  // what the plug-in assumes without an entry

constexpr std::int32_t kHostCodes[] = {kHostFormat8Bit, kHostFormat16Bit, kHostFormat24Bit, kHostFormatFloat32};

// Decimal digits with an optional leading "-", within i32: the only numbers the plug-in's reader takes.
std::optional<std::int32_t> parseInteger(std::u16string_view text) {
  std::size_t i = 0;
  const bool negative = !text.empty() && text[0] == u'-';
  if (negative) i = 1;
  if (i == text.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = value * 10 + (text[i] - u'0');
    // Tested after each digit, so value is at most 2147483648 before the next multiplication and
    // the 64-bit sum cannot overflow, however long the text. The one extra above the i32 maximum
    // lets -2147483648 through; without a sign the same digits are refused below.
    if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
  }
  value = negative ? -value : value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// One complete entry of a settings text: key:type:value; with the positions of its value.
struct Entry {
  std::u16string_view key;
  std::u16string_view type;
  std::u16string_view value;
  std::size_t valueStart;
  std::size_t end;  // one past the ";"
};

// Walks the entries the way the plug-in reads them: the walk ends at the first entry that lacks its second ":"
// or its ";". Returns where the complete entries end.
template <typename Visit>
std::size_t forEachEntry(std::u16string_view text, Visit visit) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon1 = text.find(u':', start);
    if (colon1 == std::u16string_view::npos) return start;
    const std::size_t colon2 = text.find(u':', colon1 + 1);
    if (colon2 == std::u16string_view::npos) return start;
    // Searched from the second colon, so a ";" inside the key or type does not end the entry, and
    // a further ":" belongs to the value.
    const std::size_t semi = text.find(u';', colon2);
    if (semi == std::u16string_view::npos) return start;
    // For "SampleType:0:40;" the colons are at 10 and 12 and the semicolon at 15, so valueStart is
    // 13 and end is 16.
    const Entry entry{text.substr(start, colon1 - start), text.substr(colon1 + 1, colon2 - colon1 - 1),
                      text.substr(colon2 + 1, semi - colon2 - 1), colon2 + 1, semi + 1};
    // A stopped walk returns the start of the entry it stopped at, not the end of the complete
    // entries, so callers use the result only after a walk that was not stopped.
    if (visit(entry)) return start;
    start = semi + 1;
  }
}

// An integer entry for `key` that the plug-in takes: the first one wins, malformed ones are skipped.
bool isIntegerEntryFor(const Entry& entry, std::u16string_view key) {
  // An unreadable type gives an empty optional, which does not equal 0, so such an entry is passed
  // over too.
  return entry.key == key && parseInteger(entry.type) == 0 && parseInteger(entry.value).has_value();
}

std::string narrow(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) out += unit < 0x80 ? static_cast<char>(unit) : '?';
  return out;
}

inline constexpr std::u16string_view kSettingsKeyCompression = u"Compression";

// The host's rows are the plug-in's table, no more and no less (the agreement tests hold them together).
bool offersSampleType(std::int32_t type) {
  const std::span<const HostTypeInfo> rows = hostSampleTypes();
  return std::any_of(rows.begin(), rows.end(), [type](const HostTypeInfo& row) { return row.type == type; });
}

// Why the plug-in would read this entry otherwise than it was typed; nothing when it reads it as typed.
std::optional<std::string> entryProblem(const Entry& entry, std::string_view typed) {
  const std::string key = narrow(entry.key);
  if (entry.key != kSettingsKeySampleType && entry.key != kSettingsKeyLargeFileSupport &&
      entry.key != kSettingsKeyCompression) {
    return "unknown key '" + key + "'";
  }
  const std::optional<std::int32_t> type = parseInteger(entry.type);
  if (type != 0) {
    return "'" + std::string(typed) + "' is a text entry (type " + narrow(entry.type) +
           "); the plug-in reads integer entries (type 0)";
  }
  const std::optional<std::int32_t> value = parseInteger(entry.value);
  if (!value) return "'" + std::string(typed) + "': '" + narrow(entry.value) + "' is not a whole number";
  const std::string number = std::to_string(*value);
  if (entry.key == kSettingsKeySampleType && !offersSampleType(*value)) {
    return "SampleType " + number + " is no sample type the plug-in offers (" + namedSampleTypes() + ")";
  }
  if (entry.key == kSettingsKeyLargeFileSupport && *value != kRF64Format && *value != kMultipleDataChunks) {
    return "LargeFileSupport " + number + " is neither 0 (RF64) nor 1 (several data chunks)";
  }
  if (entry.key == kSettingsKeyCompression && *value != 0) {
    return "Compression " + number + ": the plug-in writes uncompressed files only (0)";
  }
  return std::nullopt;
}

std::u16string decimal(std::int32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::int32_t sampleTypeOfHostCode(std::int32_t formatCode) {
  switch (formatCode) {
    case kHostFormat8Bit: return kTypeUInt8;
    case kHostFormat16Bit: return kTypeSInt16;
    case kHostFormat24Bit: return kTypeSInt24;
    case kHostFormatFloat32: return kTypeFloat32;
    default: return 0;
  }
}

std::int32_t reconciledSampleType(std::int32_t type, std::int32_t formatCode) {
  const std::int32_t meant = sampleTypeOfHostCode(formatCode);
  if (meant == 0) return type;
  // Type 10 under code 40 stays 10, since 1 and 10 are both exchanged as float; type 40 under code
  // 40 becomes 1, and type 10 under code 20 becomes 40.
  return exchangedAsHostFloat(meant) && exchangedAsHostFloat(type) ? type : meant;
}

std::int32_t formatCodeKeeping(std::int32_t type) {
  for (const std::int32_t code : kHostCodes) {
    // Type 40 fails under code 10, which gives 50, and matches under 20. Type 30 becomes 50, 40,
    // 20 and 1 in turn, so it falls through to the unspecified code.
    if (reconciledSampleType(type, code) == type) return code;
  }
  return kHostFormatUnspecified;
}

std::optional<std::int32_t> settingsInteger(const std::u16string& text, std::u16string_view key) {
  std::optional<std::int32_t> found;
  forEachEntry(text, [&](const Entry& entry) {
    if (!isIntegerEntryFor(entry, key)) return false;
    found = parseInteger(entry.value);
    return true;
  });
  return found;
}

std::u16string withSettingsInteger(const std::u16string& text, std::u16string_view key, std::int32_t value) {
  std::u16string out = text;
  bool replaced = false;
  const std::size_t complete = forEachEntry(text, [&](const Entry& entry) {
    if (!isIntegerEntryFor(entry, key)) return false;
    // To put 20 into "SampleType:0:40;", the 13 characters before the value stay, the new digits
    // follow, and the rest is taken from index 15, the old semicolon. The offsets belong to text,
    // so the pieces are cut from there.
    out = text.substr(0, entry.valueStart) + decimal(value) + text.substr(entry.end - 1);
    replaced = true;
    return true;
  });
  if (replaced) return out;
  // An unfinished entry at the end would swallow the new one, so it goes.
  return text.substr(0, complete) + std::u16string(key) + u":0:" + decimal(value) + u";";
}

const char* const kSettingsTextForm =
    "entries KEY:0:NUMBER; back to back, each key once: SampleType (a sample type number), LargeFileSupport "
    "(0 RF64, 1 several data chunks), Compression (0), e.g. \"LargeFileSupport:0:0;SampleType:0:40;\"";

std::optional<std::string> settingsTextProblem(std::u16string_view text) {
  if (text.empty()) return "the text is empty";
  std::optional<std::string> problem;
  std::vector<std::u16string_view> keys;
  const std::size_t complete = forEachEntry(text, [&](const Entry& entry) {
    const std::size_t start = entry.key.data() - text.data();
    const std::string typed = narrow(text.substr(start, entry.end - start));
    problem = entryProblem(entry, typed);
    if (!problem && std::find(keys.begin(), keys.end(), entry.key) != keys.end()) {
      problem = narrow(entry.key) + " is given twice; the plug-in would take the first";
    }
    keys.push_back(entry.key);
    return problem.has_value();
  });
  if (problem) return problem;
  // Characters can be left over after the last complete entry: "SampleType:0:40;Large" passes its
  // first entry and is refused for "Large".
  if (complete != text.size()) return "'" + narrow(text.substr(complete)) + "' is not a whole entry";
  return std::nullopt;
}

std::int32_t ExportTarget::sampleType() const {
  return reconciledSampleType(settingsInteger(settingsText, kSettingsKeySampleType).value_or(kDefaultSampleType),
                              formatCode);
}

void ExportTarget::chooseSampleType(std::int32_t type) {
  // Text and code change together: after choosing 30 the code is 0, because an earlier code 30
  // left in place would turn the export into type 20.
  settingsText = withSettingsInteger(settingsText, kSettingsKeySampleType, type);
  formatCode = formatCodeKeeping(type);
}

void ExportTarget::chooseLargeFileSupport(std::int32_t mode) {
  settingsText = withSettingsInteger(settingsText, kSettingsKeyLargeFileSupport, mode);
}

void ExportTarget::keepSettingsSampleType() {
  const std::int32_t wanted = settingsInteger(settingsText, kSettingsKeySampleType).value_or(kDefaultSampleType);
  // The code changes only on a conflict: text 30 with code 30 would give 20, so the code becomes
  // 0; text 10 with code 40 gives 10, and both stay.
  if (reconciledSampleType(wanted, formatCode) != wanted) formatCode = formatCodeKeeping(wanted);
}

std::vector<std::uint32_t> defaultChannelLabels(std::uint32_t channels) {
  // The WAVE speaker positions in mask-bit order.
  const auto& speakerOrder = varnapi::kChannelMaskLabels;
  if (channels == 1) return {varnapi::kLabelFrontCenter};
  std::vector<std::uint32_t> labels(channels, varnapi::kLabelNone);
  // Both bounds are needed: 20 channels get 18 speaker labels and keep kLabelNone for the last
  // two.
  for (std::uint32_t i = 0; i < channels && i < speakerOrder.size(); ++i) labels[i] = speakerOrder[i];
  return labels;
}

}  // namespace varnhost
