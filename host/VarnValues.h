#pragma once
// The values a host and the plug-in exchange through VarnInterface (VarnRequests.h): selectors, result codes,
// sample format codes, sample access flags, channel labels and metadata block types. Both sides take them from
// here, so that neither has its own copy.
#include <array>
#include <cstdint>

namespace varnapi {

// ---- selectors, each with the request it hands over; a selector is named after the operation it reaches. The
// plug-in is told nothing of what selectors 1, 3, 4, 9 and 11 ask, so they and their operations (onSelector1 …)
// and requests (Selector3Request …) carry the number alone.
enum Selector : std::uint32_t {
  kSelectorDescribePlugIn = 0,      // PlugInInfoRequest; starts the module
  kSelector1 = 1,                   // no request
  kSelectorShutDown = 2,            // no request; stops the module
  kSelector3 = 3,                   // Selector3Request
  kSelector4 = 4,                   // Selector4Request
  kSelectorOpenForReading = 5,      // OpenFileRequest
  kSelectorGetFileInfo = 6,         // HostAudioFormat of the opened file
  kSelectorReadSamples = 7,         // ReadSamplesRequest: 32-bit float per channel
  kSelectorReadStoredSamples = 8,   // ReadSampleBytesRequest: the stored encoding
  kSelector9 = 9,                   // Selector9Request
  kSelectorReadMetadataBlock = 10,  // ReadBlockRequest: metadata block bytes
  kSelector11 = 11,                 // the parameter only
  kSelectorCloseHandle = 12,        // no request
  kSelectorGetDefaultFormat = 13,   // HostAudioFormat to fill with the proposed export format
  kSelectorDescribeExport = 14,     // ExportDescriptionRequest
  kSelectorEditSettings = 15,       // SettingsDialogRequest
  kSelectorUnused16 = 16,           // reaches nothing
  kSelectorStartWriting = 17,       // WriteStartRequest
  kSelectorWriteSamples = 18,       // WriteSamplesRequest
  kSelectorFinishWriting = 19,      // WriteFinishRequest
  kSelectorLast = kSelectorFinishWriting,
};

// ---- selector 0's parameter: 0 asks for the description alone, as every host built before module versions
// does; kDescribeWithModuleVersion also asks for the module's version, through PlugInInfoRequest's
// setModuleVersion (VarnRequests.h), called after the rest of the description.
inline constexpr std::uint64_t kDescribeOnly = 0;
inline constexpr std::uint64_t kDescribeWithModuleVersion = 1;

// ---- result codes of VarnInterface
inline constexpr std::int32_t kResultOk = 0;
inline constexpr std::int32_t kResultFailed = -1;  // any message has gone to the message sink
inline constexpr std::int32_t kResultUnknownSelector = -2;
inline constexpr std::int32_t kResultNotSupported = -3;
inline constexpr std::int32_t kResultBadSampleType = -4;  // starting a file of a type outside the table
inline constexpr std::int32_t kResultNoSuchBlock = -5;
inline constexpr std::int32_t kResultBadArgument = -6;
inline constexpr std::int32_t kResultUnsupportedFormat = 9;  // opened, but a sample layout without a type

// ---- the host's sample format codes (getSampleFormatCode, setSampleFormatCode)
enum HostSampleFormat : std::int32_t {
  kHostFormat8Bit = 10,
  kHostFormat16Bit = 20,
  kHostFormat24Bit = 30,
  kHostFormatFloat32 = 40,
};

// ---- sample access flags (setSampleAccessFlags)
// Bit 0: the samples travel between host and plug-in in their stored encoding (reading: selector 8 serves
// them); without it they travel as 32-bit float, which the plug-in converts. The plug-in sets bit 1 with it.
inline constexpr std::uint32_t kAccessStoredBytesBit = 1u;
inline constexpr std::uint32_t kAccessStored = 3u;
inline constexpr std::uint32_t kAccessConverted = 0u;

constexpr bool exchangesStoredBytes(std::uint32_t accessFlags) { return (accessFlags & kAccessStoredBytesBit) != 0; }

// ---- channel labels (getChannelLabel, setChannelLabel)
enum ChannelLabel : std::uint32_t {
  kLabelNone = 0,  // a channel without a position
  kLabelFrontLeft = 100,
  kLabelFrontRight = 101,
  kLabelFrontCenter = 102,
  kLabelLowFrequency = 103,
  kLabelBackLeft = 104,
  kLabelBackRight = 105,
  kLabelBackCenter = 106,
  kLabelFrontLeftOfCenter = 107,
  kLabelFrontRightOfCenter = 108,
  kLabelSideLeft = 109,
  kLabelSideRight = 110,
  kLabelTopCenter = 111,
  kLabelTopFrontLeft = 112,
  kLabelTopFrontRight = 113,
  kLabelTopFrontCenter = 114,
  kLabelTopBackLeft = 115,
  kLabelTopBackRight = 116,
  kLabelTopBackCenter = 117,
  // Ambisonic B-format, W first.
  kLabelAmbisonicW = 134,
  kLabelAmbisonicX = 135,
  kLabelAmbisonicY = 136,
  kLabelAmbisonicZ = 137,
};

// The speaker labels in the order of the bits of a WAVE channel mask: entry k is the label of bit k (value
// 2^k). Not in label order.
inline constexpr std::array<std::uint32_t, 18> kChannelMaskLabels{
    kLabelFrontLeft,   kLabelFrontRight,        kLabelFrontCenter,        kLabelLowFrequency,   kLabelBackLeft,
    kLabelBackRight,   kLabelFrontLeftOfCenter, kLabelFrontRightOfCenter, kLabelBackCenter,     kLabelSideLeft,
    kLabelSideRight,   kLabelTopCenter,         kLabelTopFrontLeft,       kLabelTopFrontCenter, kLabelTopFrontRight,
    kLabelTopBackLeft, kLabelTopBackCenter,     kLabelTopBackRight};

// ---- metadata block types (addMetadataBlock, getMetadataBlockInfo), as GUID texts
inline constexpr char kXmpBlockType[] = "0D2AE778-D75A-41EA-8B43-55E42F73BA5B";
inline constexpr char kPreservedChunkBlockType[] = "D3F80001-8DFA-4E93-B85C-B94A96522E45";

}  // namespace varnapi
