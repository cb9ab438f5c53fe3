/*
 * Checks the table of wave format tags and names, and the lookup by tag. tableRows copies the rows
 * up to the end marker, and the tests that walk the whole table start from that copy. Names are
 * compared by position with a list kept here, tags are compared with their neighbours, and
 * separate cases tie chosen numbers to chosen names. The checks lean on one another: the name list
 * alone would miss a wrong tag, and looking each row up by its own tag would miss a wrong name.
 */
#include "wave/FormatTagNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace varn {
namespace {

// The published names in ascending-tag order; a row lost, doubled or moved shows up here.
const std::vector<std::string> kExpectedNames = {
    "ADPCM - Microsoft Corporation",
    "IEEE_FLOAT - Microsoft Corporation",
    "VSELP - Compaq Computer Corp.",
    "IBM_CVSD - IBM Corporation",
    "ALAW - Microsoft Corporation",
    "MULAW - Microsoft Corporation",
    "DTS - Microsoft Corporation",
    "DRM - Microsoft Corporation",
    "OKI_ADPCM",
    "DVI_ADPCM or IMA_ADPCM - Intel Corporation",
    "MEDIASPACE_ADPCM - Videologic",
    "SIERRA_ADPCM - Sierra Semiconductor Corp",
    "G723_ADPCM - Antex Electronics Corporation",
    "DIGISTD - DSP Solutions, Inc.",
    "DIGIFIX - DSP Solutions, Inc.",
    "DIALOGIC_OKI_ADPCM - Dialogic Corporation",
    "MEDIAVISION_ADPCM - Media Vision, Inc.",
    "CU_CODEC - Hewlett-Packard Company",
    "YAMAHA_ADPCM - Yamaha Corporation of America",
    "SONARC - Speech Compression",
    "DSPGROUP_TRUESPEECH - DSP Group, Inc",
    "ECHOSC1 - Echo Speech Corporation",
    "AUDIOFILE_AF36 - Virtual Music, Inc.",
    "APTX - Audio Processing Technology",
    "AUDIOFILE_AF10 - Virtual Music, Inc.",
    "PROSODY_1612 - Aculab plc",
    "LRC - Merging Technologies S.A.",
    "DOLBY_AC2 - Dolby Laboratories",
    "GSM610 - Microsoft Corporation",
    "MSNAUDIO - Microsoft Corporation",
    "ANTEX_ADPCME - Antex Electronics Corporation",
    "CONTROL_RES_VQLPC - Control Resources Limited",
    "DIGIREAL - DSP Solutions, Inc.",
    "DIGIADPCM - DSP Solutions, Inc.",
    "CONTROL_RES_CR10 - Control Resources Limited",
    "NMS_VBXADPCM - Natural MicroSystems",
    "CS_IMAADPCM - Crystal Semiconductor IMA ADPCM",
    "ECHOSC3 - Echo Speech Corporation",
    "ROCKWELL_ADPCM - Rockwell International",
    "ROCKWELL_DIGITALK - Rockwell International",
    "XEBEC - Xebec Multimedia Solutions Limited",
    "G721_ADPCM - Antex Electronics Corporation",
    "G728_CELP - Antex Electronics Corporation",
    "MSG723 - Microsoft Corporation",
    "AVC ADPCM - IBM Corporation",
    "MPEG - Microsoft Corporation",
    "RT23 or PAC",
    "RT24 - InSoft, Inc.",
    "PAC - InSoft, Inc.",
    "MPEGLAYER3 - ISO/MPEG Layer3 Format Tag",
    "LUCENT_G723 - Lucent Technologies",
    "CIRRUS - Cirrus Logic",
    "ESPCM - ESS Technology",
    "VOXWARE - Voxware Inc",
    "CANOPUS_ATRAC - Canopus, co., Ltd.",
    "G726_ADPCM - APICOM",
    "G722_ADPCM - APICOM",
    "DSAT_DISPLAY - Microsoft Corporation",
    "VOXWARE_BYTE_ALIGNED - Voxware Inc",
    "VOXWARE_AC8 - Voxware Inc",
    "VOXWARE_AC10 - Voxware Inc",
    "VOXWARE_AC16 - Voxware Inc",
    "VOXWARE_AC20 - Voxware Inc",
    "VOXWARE_RT24 - Voxware Inc",
    "VOXWARE_RT29 - Voxware Inc",
    "VOXWARE_RT29HW - Voxware Inc",
    "VOXWARE_VR12 - Voxware Inc",
    "VOXWARE_VR18 - Voxware Inc",
    "VOXWARE_TQ40 - Voxware Inc",
    "VOXWARE_SC3 - Voxware Inc",
    "VOXWARE_SC3 - Voxware Inc",
    "SOFTSOUND - Softsound, Ltd.",
    "VOXWARE_TQ60 - Voxware Inc",
    "MSRT24 - Microsoft Corporation",
    "G729A - AT&T Labs, Inc.",
    "MVI_MVI2 - Motion Pixels",
    "DF_G726 - DataFusion Systems (Pty) (Ltd)",
    "DF_GSM610 - DataFusion Systems (Pty) (Ltd)",
    "ISIAUDIO - Iterated Systems, Inc.",
    "ONLIVE - OnLive! Technologies, Inc.",
    "FT SX20 - Multitude, Inc.",
    "ITS A/S G.721 ADPCM - Infocom",
    "G729 - Convedia",
    "(Not Specified) - Congruency, Inc.",
    "SBC24 - Siemens Business Communications Sys",
    "DOLBY_AC3_SPDIF - Sonic Foundry",
    "MEDIASONIC_G723 - MediaSonic",
    "PROSODY_8KBPS - Aculab plc",
    "ZYXEL_ADPCM - ZyXEL Communications, Inc.",
    "PHILIPS_LPCBB - Philips Speech Processing",
    "PACKED - Studer Professional Audio AG",
    "MALDEN_PHONYTALK - Malden Electronics Ltd.",
    "Racal Recorder GSM",
    "Racal Recorder G720.a",
    "Racal G723.1",
    "Racal Tetra ACELP",
    "NEC AAC NEC Corporation",
    "AAC",
    "RHETOREX_ADPCM - Rhetorex Inc.",
    "IRAT - BeCubed Software Inc.",
    "a-Law - IBM Corporation",
    "ADPCM - IBM Corporation",
    "VIVO_G723 - Vivo Software",
    "VIVO_SIREN - Vivo Software",
    "Philips Speech Processing CELP",
    "Philips Speech Processing GRUNDIG",
    "DIGITAL_G723 - Digital Equipment Corporation",
    "SANYO_LD_ADPCM - Sanyo Electric Co., Ltd.",
    "SIPROLAB_ACEPLNET - Sipro Lab Telecom Inc.",
    "SIPROLAB_ACELP4800 - Sipro Lab Telecom Inc.",
    "SIPROLAB_ACELP8V3 - Sipro Lab Telecom Inc.",
    "SIPROLAB_G729 - Sipro Lab Telecom Inc.",
    "SIPROLAB_G729A - Sipro Lab Telecom Inc.",
    "SIPROLAB_KELVIN - Sipro Lab Telecom Inc.",
    "VoiceAge AMR",
    "G726ADPCM - Dictaphone Corporation",
    "QUALCOMM_PUREVOICE - Qualcomm, Inc.",
    "QUALCOMM_HALFRATE - Qualcomm, Inc.",
    "TUBGSM - Ring Zero Systems, Inc.",
    "MSAUDIO1 - Microsoft Corporation",
    "Windows Media Audio - Microsoft Corporation",
    "Windows Media Audio 9 Professional - Microsoft Corporation",
    "Windows Media Audio 9 Lossless - Microsoft Corporation",
    "WMA Pro over S/PDIF",
    "UNISYS_NAP_ADPCM - Unisys Corp.",
    "UNISYS_NAP_ULAW - Unisys Corp.",
    "UNISYS_NAP_ALAW - Unisys Corp.",
    "UNISYS_NAP_16K - Unisys Corp.",
    "MM SYCOM ACM SYC008 - SyCom Technologies",
    "MM SYCOM ACM SYC701 G726L - SyCom Technologies",
    "MM SYCOM ACM SYC701 CELP54 - SyCom Technologies ",
    "MM SYCOM ACM SYC701 CELP68 - SyCom Technologies",
    "Knowledge Adventure ADPCM",
    "Fraunhofer IIS MPEG2AAC",
    "Digital Theater Systems DTS DS",
    "CREATIVE_ADPCM - Creative Labs, Inc",
    "CREATIVE_FASTSPEECH8 - Creative Labs, Inc",
    "CREATIVE_FASTSPEECH10 - Creative Labs, Inc",
    "UHER_ADPCM - UHER informatic GmbH",
    "Ulead DV ACM",
    "Ulead DV ACM",
    "QUARTERDECK - Quarterdeck Corporation",
    "ILINK_VC - I-link Worldwide",
    "RAW_SPORT - Aureal Semiconductor",
    "ESST_AC3 - ESS Technology, Inc.",
    "IPI_HSX - Interactive Products, Inc.",
    "IPI_RPELP - Interactive Products, Inc.",
    "CS2 - Consistent Software",
    "SONY_SCX - Sony Corp.",
    "SONY_SCY - Sony Corp.",
    "SONY_ATRAC3 - Sony Corp.",
    "SONY_SPC - Sony Corp.",
    "TELUM - Telum Inc.",
    "TELUMIA - Telum Inc.",
    "ADPCM - Norcom Voice Systems",
    "FM_TOWNS_SND - Fujitsu Corp.",
    "(Not Specified) - Fujitsu Corp.",
    "(Not Specified) - Fujitsu Corp.",
    "(Not Specified) - Fujitsu Corp.",
    "(Not Specified) - Fujitsu Corp.",
    "(Not Specified) - Fujitsu Corp.",
    "(Not Specified) - Fujitsu Corp.",
    "(Not Specified) - Fujitsu Corp.",
    "(Not Specified) - Fujitsu Corp.",
    "(Development) - Micronas Semiconductors, Inc.",
    "CELP833 - Micronas Semiconductors, Inc.",
    "BTV_DIGITAL - Brooktree Corporation",
    "Intel Music Coder (IMC)",
    "Ligos Indeo Audio",
    "QDESIGN_MUSIC - QDesign Corporation",
    "On2 VP7 - On2 Technologies",
    "On2 VP6 - On2 Technologies",
    "VME_VMPCM - AT&T Labs, Inc.",
    "TPC - AT&T Labs, Inc.",
    "YMPEG Alpha (dummy for MPEG-2 compressor)",
    "ClearJump LiteWave (lossless)",
    "OLIGSM - Ing C. Olivetti & C., S.p.A.",
    "OLIADPCM - Ing C. Olivetti & C., S.p.A.",
    "OLICELP - Ing C. Olivetti & C., S.p.A.",
    "OLISBC - Ing C. Olivetti & C., S.p.A.",
    "OLIOPR - Ing C. Olivetti & C., S.p.A.",
    "LH_CODEC - Lernout & Hauspie",
    "Lernout & Hauspie CELP codec",
    "Lernout & Hauspie SBC codec",
    "Lernout & Hauspie SBC codec",
    "Lernout & Hauspie SBC codec",
    "NORRIS - Norris Communications, Inc.",
    "ISIAudio",
    "SOUNDSPACE_MUSICOMPRESS - AT&T Labs, Inc.",
    "VoxWare RT24 speech codec",
    "Lucent elemedia AX24000P Music codec",
    "Sonic Foundry LOSSLESS",
    "Innings Telecom Inc. ADPCM",
    "Lucent SX8300P speech codec",
    "Lucent SX5363S G.723 compliant codec",
    "CUseeMe DigiTalk (ex-Rocwell)",
    "NCT Soft ALF2CD ACM",
    "DVM - FAST Multimedia AG",
    "Dolby DTS (Digital Theater System)",
    "RealAudio 1 / 2 14.4",
    "RealAudio 1 / 2 28.8",
    "RealAudio G2 / 8 Cook (low bitrate)",
    "RealAudio 3 / 4 / 5 Music (DNET)",
    "RealAudio 10 AAC (RAAC)",
    "RealAudio 10 AAC+ (RACP)",
    "Reserved range to 0x2600 Microsoft",
    "makeAVIS (ffvfw fake AVI sound from AviSynth scripts)",
    "Divio MPEG-4 AAC audio",
    "Nokia adaptive multirate",
    "Divio G726 Divio, Inc.",
    "LEAD Speech",
    "LEAD Vorbis",
    "WavPack Audio",
    "Ogg Vorbis (mode 1)",
    "Ogg Vorbis (mode 2)",
    "Ogg Vorbis (mode 3)",
    "Ogg Vorbis (mode 1+)",
    "Ogg Vorbis (mode 2+)",
    "Ogg Vorbis (mode 3+)",
    "3COM NBX 3Com Corporation",
    "FAAD AAC",
    "GSM-AMR (CBR, no SID)",
    "GSM-AMR (VBR, including SID)",
    "Comverse Infosys Ltd. G723 1",
    "Comverse Infosys Ltd. AVQSBC",
    "Comverse Infosys Ltd. OLDSBC",
    "Symbol Technologies G729A",
    "VoiceAge AMR WB VoiceAge Corporation",
    "Ingenient Technologies Inc. G726",
    "ISO/MPEG-4 advanced audio Coding",
    "Encore Software Ltd G726",
    "Speex ACM Codec xiph.org",
    "DebugMode SonicFoundry Vegas FrameServer ACM Codec",
    "Free Lossless Audio Codec FLAC",
};

// Walks the table up to the row whose name is null, which ends the table and is not copied. The
// vector gives the tests a size and an index. A table holding just the end row gives an empty
// vector, so a caller that needs a first row has to check for one.
std::vector<FormatTagName> tableRows() {
  std::vector<FormatTagName> rows;
  // The null name is the only stop, as no row count is used here. A null name in the middle would
  // cut the copy short, which the row count in the first test would show.
  for (const FormatTagName* row = kFormatTagNames; row->name != nullptr; ++row) {
    rows.push_back(*row);
  }
  return rows;
}

// Compares by position, not by tag: row i must carry kExpectedNames[i]. Names may repeat, as for
// 0x0215 and 0x0216, so a name alone does not identify a row. A new row needs its name inserted at
// the same place in the list and the count below raised.
TEST(FormatTagNames, TableHoldsTheRegisteredNamesInOrder) {
  const std::vector<FormatTagName> rows = tableRows();
  // The literal count catches a row removed from the table and the list together, which comparing
  // the two sizes would let pass.
  ASSERT_EQ(rows.size(), 234u);
  // Has to end the test on a mismatch, because one index runs over both vectors: with 234 rows and
  // 233 names, the last step would read past the end of the list.
  ASSERT_EQ(kExpectedNames.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // std::string makes this a comparison of characters, where two const char* would be compared
    // as addresses. The match is exact, so a trailing blank counts.
    EXPECT_EQ(std::string(rows[i].name), kExpectedNames[i]) << "row " << i;
  }
}

// Strictly less rules out equal tags as well as misplaced rows, and order between neighbours
// carries over to the whole table. Tags 0x007A and 0x007B share a name and still pass, since only
// tags are compared.
TEST(FormatTagNames, TagsStrictlyAscend) {
  const std::vector<FormatTagName> rows = tableRows();
  // Starts at 1 so that i - 1 is a row; from 0 the unsigned index would wrap round. A table of one
  // row or none passes without a comparison.
  for (std::size_t i = 1; i < rows.size(); ++i) {
    EXPECT_LT(rows[i - 1].tag, rows[i].tag) << "row " << i << " (" << rows[i].name << ")";
  }
}

// Looks every tag up again, so a search that misses either end of the table fails here. The tag
// comes from the table itself, so a wrong number would be found under that same wrong number; the
// cases in the next test pin numbers to names.
TEST(FormatTagNames, EveryRowIsFoundByItsTag) {
  // Tags are unique, so the lookup must land on the row itself, the last one included.
  for (const FormatTagName& row : tableRows()) {
    // Both sides are const char*, so this compares addresses: the lookup has to return the row's
    // own pointer, and a copy of the same text fails. Rows with equal text may share one address
    // where the compiler merges literals, so this check alone cannot tell them apart.
    EXPECT_EQ(formatTagName(row.tag), row.name) << std::hex << row.tag;
  }
}

// Pins numbers written out here to names, which neither the ordered list nor the row lookup does.
// The picks include the first and last rows and two pairs of neighbours with equal text, 0x007A
// with 0x007B and 0x0215 with 0x0216.
TEST(FormatTagNames, KnownTagsGiveTheirNames) {
  struct Case {
    std::uint32_t tag;
    const char* name;
  };
  // clang-format off
    const Case cases[] = {
        {0x0002, "ADPCM - Microsoft Corporation"},
        {0x0003, "IEEE_FLOAT - Microsoft Corporation"},
        {0x0006, "ALAW - Microsoft Corporation"},
        {0x0007, "MULAW - Microsoft Corporation"},
        {0x0011, "DVI_ADPCM or IMA_ADPCM - Intel Corporation"},
        {0x0031, "GSM610 - Microsoft Corporation"},
        {0x0050, "MPEG - Microsoft Corporation"},
        {0x0055, "MPEGLAYER3 - ISO/MPEG Layer3 Format Tag"},
        {0x007A, "VOXWARE_SC3 - Voxware Inc"},
        {0x007B, "VOXWARE_SC3 - Voxware Inc"},
        {0x00FF, "AAC"},
        {0x0161, "Windows Media Audio - Microsoft Corporation"},
        // The registered text carries a trailing blank; it is kept as registered.
        {0x0176, "MM SYCOM ACM SYC701 CELP54 - SyCom Technologies "},
        {0x0215, "Ulead DV ACM"},
        {0x0216, "Ulead DV ACM"},
        {0x2500, "Reserved range to 0x2600 Microsoft"},
        {0x674F, "Ogg Vorbis (mode 1)"},
        {0xF1AC, "Free Lossless Audio Codec FLAC"},
    };
  // clang-format on
  for (const Case& c : cases) {
    const char* name = formatTagName(c.tag);
    // Has to stop before the next line, since building a std::string from a null pointer is
    // undefined. The first tag without a name therefore ends the test, and the cases after it are
    // not tried.
    ASSERT_NE(name, nullptr) << std::hex << c.tag;
    EXPECT_EQ(std::string(name), c.name) << std::hex << c.tag;
  }
}

// Together with the ascending order, this keeps every tag between 0x0002 and 0xF1AC. In the next
// test 0x0000 and 0x0001 thus fall below the first row, and 0xFFFE and 0xFFFF above the last.
TEST(FormatTagNames, FirstAndLastRowsBoundTheTable) {
  const std::vector<FormatTagName> rows = tableRows();
  // front() and back() are undefined on an empty vector, so an empty table ends the test here.
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().tag, 0x0002u);
  EXPECT_EQ(rows.back().tag, 0xF1ACu);
}

// The tags miss in different ways. 0x1234 lies in a gap between 0x0216 and 0x2500, so a search
// that settles for the nearest row would return a name. 0x10002 cut to 16 bits is 0x0002 and would
// give the first row's name. 0xFFFFFFFF is the top of the 32-bit range.
TEST(FormatTagNames, UnregisteredTagsHaveNoName) {
  // Unknown, PCM, extensible and development are left out on purpose; 0x1234 is unregistered;
  // values wider than 16 bits must not alias a registered tag.
  const std::uint32_t tags[] = {0x0000, 0x0001, 0xFFFE, 0xFFFF, 0x1234, 0x10002, 0xFFFFFFFF};
  for (std::uint32_t tag : tags) {
    // The answer for an unknown tag is null, not an empty string, so a caller has to test the
    // pointer before using the text.
    EXPECT_EQ(formatTagName(tag), nullptr) << std::hex << tag;
  }
}

}  // namespace
}  // namespace varn
