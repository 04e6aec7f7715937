// Saved-game fixtures and the fuzz seeds of the saved-game loader.
#include "genSaveGame.h"

#include "General/stdByteIO.h"
#include "genCore.h"

#include <cmath>
#include <cstring>

namespace {

// Length of the fixed header: the code below writes the version at 0, an episode name at 4 and a
// level name at 132, and fills 16-bit description units from 1068 up to here.
constexpr size_t kHeader = 1580;
constexpr size_t kLevelField = 32;
// Records begin after the header, the 32-byte level field, a 4-byte word (12345 in the synthetic
// save) and 24 more bytes, so at 1580 + 32 + 4 + 24 = 1640.
constexpr size_t kRecordsAt = kHeader + kLevelField + 4 + 24;

// Little-endian read with no bounds check, so the caller must ensure at + 4 <= size; bytes 01 00
// 00 FA give 0xFA000001.
uint32_t Get32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--)
        v = (v << 8) | (uint8_t)b[at + (size_t)i];
    return v;
}

// Overwrites four bytes in place, least significant first; the string is never grown, so it must
// already hold at + 4 bytes.
void Put32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + (size_t)i] = (char)(uint8_t)(v >> (8 * i));
}

void Put16(std::string& b, size_t at, uint16_t v)
{
    b[at] = (char)(uint8_t)v;
    b[at + 1] = (char)(uint8_t)(v >> 8);
}

// The 12-byte record header holds the tag at 0, the id at 4, two zero bytes at 6 and the payload
// length at 8; an empty payload gives a 12-byte record.
std::string Record(uint32_t tag, uint16_t id, const std::string& payload)
{
    std::string r(12, '\0');
    Put32(r, 0, tag);
    Put16(r, 4, id);
    Put32(r, 8, (uint32_t)payload.size());
    return r + payload;
}

// The field is padded with zeros or truncated to 32 bytes, so "" becomes 32 zeros and a
// 32-character name leaves no terminating zero.
std::string WithLevel(const std::string& good, const std::string& field)
{
    std::string b = good;
    std::string f = field;
    f.resize(kLevelField, '\0');
    b.replace(kHeader, kLevelField, f);
    return b;
}

} // namespace

// Walks records from offset 1640, each 12 header bytes plus its length. The id is the low 16 bits
// of the word at offset 4.
SaveGameLayout SaveGameLayout_Parse(const std::string& bytes)
{
    SaveGameLayout out;
    if (bytes.size() < kRecordsAt)
        return out;
    out.recordsAt = kRecordsAt;
    size_t at = kRecordsAt;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = Get32(bytes, at + 8);
        // A record whose length runs past the end stops the walk before ok is assigned, keeping
        // only the records before it.
        if (at + 12 + length > bytes.size())
            return out;
        out.records.push_back({at, 12 + (size_t)length, Get32(bytes, at), (uint16_t)Get32(bytes, at + 4)});
        at += 12 + length;
    }
    // Trailing bytes too few for a record header, 1 to 11 of them, make ok false.
    out.ok = at == bytes.size();
    return out;
}

// Without a well-formed save holding at least one record, no mutants are made.
std::vector<SaveGameMutant> SaveGameMutator_All(const std::string& good)
{
    std::vector<SaveGameMutant> out;
    const SaveGameLayout layout = SaveGameLayout_Parse(good);
    if (!layout.ok || layout.records.empty())
        return out;
    auto add = [&](const std::string& name, const std::string& bytes) { out.push_back({name, bytes}); };
    // The synthetic save writes 2006, so these versions sit on either side of it.
    for (uint32_t version : {2005u, 2007u}) {
        std::string b = good;
        Put32(b, 0, version);
        add("version " + std::to_string(version), b);
    }
    // Cuts fall at and around field boundaries: inside the version, after the episode (4 + 128)
    // and header level name (132 + 128), at the description start and around the level field.
    for (size_t cut : {size_t(0), size_t(2), size_t(4), size_t(132), size_t(260), size_t(264), size_t(268),
                       size_t(1068), kHeader - 1, kHeader, kHeader + 16, kHeader + kLevelField,
                       kHeader + kLevelField + 2, kHeader + kLevelField + 4, kRecordsAt - 1})
        add("cut at " + std::to_string(cut), good.substr(0, cut));
    // Cuts go into the first three records and the last one. Offset 12 is skipped for empty
    // payloads, and r.size / 2 + 6 lands mid-payload: 52 bytes give 32.
    std::vector<SaveGameRecord> cutRecords(layout.records.begin(),
                                           layout.records.begin() + std::min<size_t>(3, layout.records.size()));
    cutRecords.push_back(layout.records.back());
    for (const SaveGameRecord& r : cutRecords)
        for (size_t into : {size_t(2), size_t(4), size_t(6), size_t(8), size_t(10), size_t(12), r.size / 2 + 6})
            if (into < r.size && (into != 12 || r.size > 12))
                add("record at " + std::to_string(r.at) + " cut after " + std::to_string(into),
                    good.substr(0, r.at + into));
    const SaveGameRecord& first = layout.records.front();
    {
        std::string b = good;
        // Byte 3 is the tag's top byte, which is 0xFA in every tag the synthetic save writes.
        b[first.at + 3] = (char)0xFB;
        add("tag without 0xFA", b);
    }
    // The copied first record is appended after the last, and only when the last tag is larger, so
    // the order is broken.
    if (layout.records.back().tag > first.tag)
        add("smaller tag after a larger one", good + good.substr(first.at, first.size));
    {
        std::string b = good;
        // Padding keeps the file parseable: a 52-byte first record gains 2049 - 40 = 2009 zeros.
        Put32(b, first.at + 8, 2049);
        b.insert(first.at + first.size, 2049 - (first.size - 12), '\0');
        add("length 2049", b);
    }
    for (const SaveGameRecord& r : layout.records) {
        // This needs an id-12 record of at least 16 bytes whose payload byte 2 is 10; only the
        // first such record is changed.
        if (r.id != 12 || r.size < 16 || (uint8_t)good[r.at + 14] != 10)
            continue;
        std::string b = good;
        Put16(b, r.at + 14, 11);
        add("the player thing read as a particle cloud", b);
        break;
    }
    {
        // This id-13 payload is shaped like the synthetic save's 12-byte one, with 0xFFFF in its
        // first word.
        std::string payload(12, '\0');
        Put32(payload, 0, 0xFFFF); // a cog the level does not have
        add("a record its handler refuses", good + Record(layout.records.back().tag, 13, payload));
    }
    {
        std::string b = good;
        b.replace(4, 128, std::string(128, 'e'));
        add("episode name without its zero", b);
        b = good;
        b.replace(132, 128, std::string(128, 'l'));
        add("header level name without its zero", b);
        b = good;
        // From 1068 to 1580 this writes 256 units, none of them zero.
        for (size_t i = 1068; i < kHeader; i += 2)
            Put16(b, i, 'd');
        add("description without its zero", b);
    }
    add("level name without its zero", WithLevel(good, std::string(kLevelField, 'a')));
    add("empty level name", WithLevel(good, ""));
    add("level name ..", WithLevel(good, ".."));
    add("level name with a folder", WithLevel(good, "..\\other.qxl"));
    add("level name with a slash", WithLevel(good, "a/b.qxl"));
    return out;
}

// The buffer starts zeroed and names are capped at 127 and 31 bytes, so each keeps a zero. Five
// records follow with rising tags.
std::string genSaveGame_Synthetic(const char* level)
{
    std::string b(kRecordsAt, '\0');
    Put32(b, 0, 2006);
    memcpy(&b[4], "episode", 7);
    memcpy(&b[132], level, strnlen(level, 127));
    memcpy(&b[kHeader], level, strnlen(level, kLevelField - 1));
    Put32(b, kHeader + kLevelField, 12345);
    const uint32_t mark = 0xFA000000u;
    b += Record(mark | 0x010000, 12, std::string(40, '\x01'));
    b += Record(mark | 0x050000, 13, std::string(12, '\0'));
    b += Record(mark | 0x070000, 14, std::string(30, '\0'));
    b += Record(mark | 0x0D0000, 24, std::string(16, '\0'));
    b += Record(mark | 0x0F0000, 31, std::string());
    return b;
}

std::string genSaveGame_EngineState(float musicFactor)
{
    stdByteWriter w;
    w.S32(-1); // master cog
    w.S32(-1); // action cog
    w.U32(0x30);
    w.Zeros(16 + 4 * 6); // the firing state
    w.S32(1);            // current mode
    w.S32(12);           // pending weapon
    w.S32(4);            // current item, weapon and skill bins
    w.S32(11);
    w.S32(-1);
    w.Zeros(128 + 24 + 16); // hotkeys, inventory input, infrared view
    w.U8(1);                // music playing: loop, first and last track
    w.F32(musicFactor);
    w.U8(1);
    w.U8(1);
    w.U8(2);
    w.Zeros(120); // the alignment priorities
    return std::string(w.bytes.begin(), w.bytes.end());
}

namespace {

// The synthetic save's header with one engine-state record.
std::string EngineStateSave(float musicFactor)
{
    // The synthetic header is kept, its records are dropped, and one id-31 record carrying the
    // engine state is appended.
    std::string b = genSaveGame_Synthetic("level1.qxl").substr(0, kRecordsAt);
    return b + Record(0xFA000000u | 0x0F0000, 31, genSaveGame_EngineState(musicFactor));
}

bool WriteSeeds(const std::string& folder)
{
    const std::string good = genSaveGame_Synthetic("level1.qxl");
    bool ok = genCore_WriteFile(folder + "/good.qxs", good);
    // Saves that load, the music volume in range and out of it.
    const float factors[] = {0.5f, NAN, INFINITY, -3e38f};
    for (size_t k = 0; k < sizeof factors / sizeof factors[0]; k++)
        ok &= genCore_WriteFile(folder + "/engine" + std::to_string(k) + ".qxs", EngineStateSave(factors[k]));
    int i = 0;
    // Mutant files are numbered in the order SaveGameMutator_All returns them.
    for (const SaveGameMutant& m : SaveGameMutator_All(good))
        ok &= genCore_WriteFile(folder + "/mutant" + std::to_string(i++) + ".qxs", m.bytes);
    return ok;
}

} // namespace

GEN_SEEDS("fuzz_savegame", WriteSeeds);
