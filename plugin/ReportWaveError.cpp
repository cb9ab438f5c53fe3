/*
 * Turns failures into localized messages for the user. reportWaveError explains one WaveError, and
 * reportNotCarried lists what a replaced file had that its successor could not be given. The
 * tables pair codes and destination problems with key strings, messageOf searches them,
 * systemErrorText supplies the system's wording, and showLocalized fills the placeholders and
 * shows the result. Neither method returns anything, so the caller picks its own result code.
 */
#include <array>
#include <system_error>

#include "plugin/VarnWavInterface.h"
#include "wave/FormatTagNames.h"

namespace varn {

namespace {

// One row of the code table; its texts have no placeholders, so they are shown without values.
struct ErrorMessage {
  std::uint32_t code;
  const char* keyString;
};

// Codes without a row (the writer's 4, 16 and 17 among them) add no message to the caller's general one.
constexpr std::array<ErrorMessage, 11> kErrorMessages{{
    {kWaveFileDoesNotExist, "$$$/VarnPlugIns/VarnWav/FileDoesNotExist=File does not exist."},
    {kWaveNotAWaveFile, "$$$/VarnPlugIns/VarnWav/NotAWaveFile=Corrupt File: not a Wave file."},
    {kWaveCorruptFile, "$$$/VarnPlugIns/VarnWav/CorruptFile=Corrupt File: not a valid RIFF file."},
    {kWaveNoFormatInfo, "$$$/VarnPlugIns/VarnWav/NoFormatInfoFound=No format information found."},
    {kWaveFormatChunkTooLarge,
     "$$$/VarnPlugIns/VarnWav/FormatChunkTooLarge=Format chunk too large to be read.  This could indicate a "
     "corrupt file."},
    {kWaveInvalidFormat, "$$$/VarnPlugIns/VarnWav/InvalidFormat=Invalid Format.  This could indicate a corrupt file."},
    {kWaveFormatADPCM, "$$$/VarnPlugIns/VarnWav/FormatADPCM=Unsupported compressed format: ADPCM."},
    {kWaveFormatIMADVIADPCM, "$$$/VarnPlugIns/VarnWav/FormatIMADVIADPCM=Unsupported compressed format: IMA/DVI ADPCM."},
    {kWaveFormatALAW, "$$$/VarnPlugIns/VarnWav/FormatALAW=Unsupported compressed format: A-Law."},
    {kWaveFormatMULAW, "$$$/VarnPlugIns/VarnWav/FormatMULAW=Unsupported compressed format: mu-Law."},
    {kWaveFormatGSM, "$$$/VarnPlugIns/VarnWav/FormatGSM=Unsupported compressed format: GSM 6.10."},
}};

// One row of the destination table, which is consulted before the codes.
struct DestinationMessage {
  DestinationProblem problem;
  const char* keyString;  // @0: the system's words for the error, where there is one
};

// Only the last two texts contain @0. The others get the system's words as well, but have no place
// to show them.
constexpr std::array<DestinationMessage, 7> kDestinationMessages{{
    {DestinationProblem::kReadOnly,
     "$$$/VarnPlugIns/VarnWav/DestinationReadOnly=The file is read-only: it was left as it is."},
    {DestinationProblem::kOtherLinks,
     "$$$/VarnPlugIns/VarnWav/DestinationOtherLinks=The file has other hard links, which would keep the old "
     "content: it was left as it is. Remove its other links or export to another name."},
    {DestinationProblem::kStickyFolder,
     "$$$/VarnPlugIns/VarnWav/DestinationStickyFolder=The file belongs to another user, and its folder lets only "
     "a file's owner replace it: it was left as it is."},
    {DestinationProblem::kMountPoint,
     "$$$/VarnPlugIns/VarnWav/DestinationMountPoint=The file is a mount point, which cannot be replaced: it was "
     "left as it is."},
    {DestinationProblem::kChanged,
     "$$$/VarnPlugIns/VarnWav/DestinationChanged=The file or the new file beside it was changed by someone else "
     "during the export: nothing was replaced."},
    {DestinationProblem::kRenameFailed,
     "$$$/VarnPlugIns/VarnWav/DestinationRenameFailed=The new file could not take the old file's place: @0."},
    {DestinationProblem::kNotFlushed,
     "$$$/VarnPlugIns/VarnWav/DestinationNotFlushed=The new file could not be flushed to stable storage: @0."},
}};

// The placeholders are filled by position: @0 is the format tag and @1 the codec's name, so the
// values must be passed in that order.
constexpr const char* kFormatUnknownNamedKey =
    "$$$/VarnPlugIns/VarnWav/FormatUnknownDesc=Unsupported or unknown format, code @0: @1";
constexpr const char* kFormatUnknownKey =
    "$$$/VarnPlugIns/VarnWav/FormatUnknown=Unsupported or unknown format, code @0.";

// Null is an ordinary answer here, meaning that the code has no text of its own.
const char* messageOf(std::uint32_t code) {
  for (const ErrorMessage& row : kErrorMessages) {
    if (row.code == code) return row.keyString;
  }
  return nullptr;
}

// Chosen over the other overload by the argument's type. Null means that the error has no
// destination message, which sends reportWaveError on to the error's code.
const char* messageOf(DestinationProblem problem) {
  for (const DestinationMessage& row : kDestinationMessages) {
    if (row.problem == problem) return row.keyString;
  }
  return nullptr;
}

// The generic category reads the number as an errno value, so a native error code of a platform
// that numbers its errors differently would get the wrong words. The message is converted as
// UTF-8.
tovcore::UString systemErrorText(int systemError) {
  return tovcore::UTF8ToUTF16(std::generic_category().message(systemError));
}

// @0: the system's words for why.
constexpr const char* kOwnerNotCarriedKey =
    "$$$/VarnPlugIns/VarnWav/OwnerNotCarried=The replaced file's owner could not be given to the new file: @0.";
constexpr const char* kGroupNotCarriedKey =
    "$$$/VarnPlugIns/VarnWav/GroupNotCarried=The replaced file's group could not be given to the new file: @0.";
constexpr const char* kAccessListNotCarriedKey =
    "$$$/VarnPlugIns/VarnWav/AccessListNotCarried=The replaced file's access control list could not be given to "
    "the new file: @0.";
// @0: the attribute's name (none when they could not even be listed), @1: why.
constexpr const char* kAttributeNotCarriedKey =
    "$$$/VarnPlugIns/VarnWav/AttributeNotCarried=The replaced file's extended attribute @0 could not be given to "
    "the new file: @1.";
// A text of its own, because without a name the sentence about a single attribute would have a gap
// at @0; here @0 is the reason.
constexpr const char* kAttributesNotListedKey =
    "$$$/VarnPlugIns/VarnWav/AttributesNotListed=The replaced file's extended attributes could not be read: @0.";

}  // namespace

// Shows one message for each item, in the order of the list; an empty list shows nothing.
void VarnWavInterface::reportNotCarried(const std::vector<NotCarried>& notCarried) const {
  for (const NotCarried& item : notCarried) {
    const tovcore::UString why = systemErrorText(item.systemError);
    switch (item.what) {
      case NotCarried::What::kOwner: showLocalized(kOwnerNotCarriedKey, {why}); break;
      case NotCarried::What::kGroup: showLocalized(kGroupNotCarriedKey, {why}); break;
      case NotCarried::What::kAccessList: showLocalized(kAccessListNotCarriedKey, {why}); break;
      case NotCarried::What::kAttribute:
        // An item named "user.comment" takes the other branch, with the name as @0 and the reason
        // as @1. An empty name takes this one, with the reason as @0.
        if (item.attribute.empty()) {
          showLocalized(kAttributesNotListedKey, {why});
        } else {
          showLocalized(kAttributeNotCarriedKey, {tovcore::UTF8ToUTF16(item.attribute), why});
        }
        break;
    }
  }
}

// Shows at most one message, from the first source that applies: the destination problem, then the
// unknown format with its tag, then the code table. openForReading and startWriting show a general
// message before calling this, so the user still learns of a failure for which nothing is found
// here.
void VarnWavInterface::reportWaveError(const WaveError& error) const {
  if (const char* keyString = messageOf(error.destination)) {
    // The system's words are passed whichever row was found, since placeholders missing from the
    // text simply take no value.
    showLocalized(keyString, {systemErrorText(error.systemError)});
    return;
  }
  // Handled apart from the table because its text needs the tag from the error, while table texts
  // are shown without values.
  if (error.code == kWaveFormatUnknown) {
    // The tag, and the codec's registered name where the table has one.
    const tovcore::UString tag = tovcore::NumberToUString(static_cast<std::int32_t>(error.formatTag));
    const char* name = formatTagName(error.formatTag);
    // The name may be null, and it must be tested before the conversion; without one, the shorter
    // text shows the tag alone.
    if (name != nullptr) {
      showLocalized(kFormatUnknownNamedKey, {tag, tovcore::AsciiToUTF16(name)});
    } else {
      showLocalized(kFormatUnknownKey, {tag});
    }
    return;
  }
  // A WaveError with kWaveFormatGSM and no destination message ends here with the GSM 6.10 text; a
  // code without a row ends in silence.
  if (const char* keyString = messageOf(error.code)) showLocalized(keyString);
}

}  // namespace varn
