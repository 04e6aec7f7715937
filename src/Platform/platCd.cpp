// CD audio stand-in: tracks are whole WAV files loaded one at a time into a
// mixer buffer; the next track of a range starts when the last one is seen
// to have ended.
#include "Platform/platCd.h"

#include "Platform/platAudio.h"
#include "Platform/platDirCache.h"
#include "Platform/platFile.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum { kMaxTracks = 99 };

// auxVolume starts at 0xFFFFFFFF, full on both sides since 0xFFFF / 65535 = 1, and platCd_Close
// leaves it unchanged. buffer holds only the track now loaded.
struct State {
    std::string folder = "music";
    bool open = false;
    uint32_t auxVolume = 0xFFFFFFFF;
    platAudioBuffer* buffer = nullptr;
    int current = 0; // track playing, 0 none
    int to = 0;      // first track not to play; 0 = end of disc
};

State gCd;

std::string TrackPath(int track)
{
    char name[32];
    snprintf(name, sizeof name, "/track%02d.wav", track);
    return gCd.folder + name;
}

bool TrackExists(int track) { return track >= 1 && track <= kMaxTracks && platFile_Exists(TrackPath(track).c_str()); }

// Reads the whole file and then parses it. Returns false when the track is missing, cannot be read
// or is not a playable WAV.
bool ReadTrack(int track, std::string& bytes, platWavInfo* info)
{
    if (!TrackExists(track) || !platFile_ReadAll(TrackPath(track).c_str(), bytes))
        return false;
    return platAudio_ParseWavMemory(bytes.data(), bytes.size(), info, nullptr);
}

void ReleaseBuffer()
{
    if (gCd.buffer) {
        platAudio_BufferRelease(gCd.buffer);
        gCd.buffer = nullptr;
    }
}

// The low half is left and the high half is right; 0x8000 in a half gives a gain of about 0.5.
void ApplyVolume()
{
    if (gCd.buffer)
        platAudio_BufferSetChannelGains(gCd.buffer, (float)(gCd.auxVolume & 0xFFFF) / 65535.0f,
                                        (float)(gCd.auxVolume >> 16) / 65535.0f);
}

// current stays 0 until playback really starts. The track is played once, not looped, so its end
// shows up as stopped in platCd_IsPlaying.
bool StartTrack(int track)
{
    ReleaseBuffer();
    gCd.current = 0;
    std::string bytes;
    platWavInfo info{};
    if (!platAudio_IsOpen() || !ReadTrack(track, bytes, &info) || info.dataSize == 0)
        return false;
    gCd.buffer = platAudio_BufferCreate(info.channels, info.rate, info.bits, info.dataSize);
    if (!gCd.buffer)
        return false;
    uint32_t size = 0;
    uint8_t* data = platAudio_BufferData(gCd.buffer, &size);
    // The buffer holds exactly dataSize bytes, which the parser clamped to the file, so the copy
    // stays inside the bytes read.
    memcpy(data, bytes.data() + info.dataOffset, size);
    ApplyVolume();
    if (!platAudio_BufferPlay(gCd.buffer, false)) {
        ReleaseBuffer();
        return false;
    }
    gCd.current = track;
    return true;
}

} // namespace

void platCd_SetMusicFolder(const char* folder) { gCd.folder = folder ? folder : "music"; }

bool platCd_Open()
{
    if (gCd.open)
        return true;
    if (!platFile_IsDirectory(gCd.folder.c_str()))
        return false;
    platDirCache_Flush();
    gCd.open = true;
    return true;
}

void platCd_Close()
{
    platCd_Stop();
    gCd.open = false;
}

bool platCd_IsOpen() { return gCd.open; }

// Counts upward from track 1 and stops at the first gap: with tracks 1, 2 and 4, the count is 2.
int platCd_TrackCount()
{
    if (!gCd.open)
        return 0;
    int n = 0;
    while (n < kMaxTracks && TrackExists(n + 1))
        n++;
    return n;
}

bool platCd_Play(int from, int to)
{
    if (!gCd.open || from < 1 || from > platCd_TrackCount())
        return false;
    if (to != 0 && (to <= from || !TrackExists(to)))
        return false;
    platCd_Stop();
    gCd.to = to;
    return StartTrack(from);
}

void platCd_Stop()
{
    ReleaseBuffer();
    gCd.current = 0;
    gCd.to = 0;
}

// The next track starts only when this is polled. With Play(2, 4), track 3 follows track 2; when
// track 3 ends, next is 4, which is not below to, so playback stops. With to = 0, playback goes on
// while the next file exists.
bool platCd_IsPlaying()
{
    if (!gCd.buffer)
        return false;
    if (platAudio_BufferStatus(gCd.buffer, nullptr) == 1)
        return true;
    int next = gCd.current + 1;
    bool more = gCd.to ? next < gCd.to : TrackExists(next);
    if (more && StartTrack(next))
        return true;
    platCd_Stop();
    return false;
}

int platCd_CurrentTrack() { return gCd.current; }

bool platCd_TrackLength(int track, int* minutes, int* seconds, int* frames)
{
    std::string bytes;
    platWavInfo info{};
    if (!gCd.open || !ReadTrack(track, bytes, &info))
        return false;
    // 44100 Hz 16-bit stereo makes 176400 bytes a second, so 10584000 bytes give 4500 frames: 1
    // minute, 0 seconds, 0 frames.
    uint64_t bytesPerSecond = (uint64_t)info.rate * (uint64_t)info.channels * (uint64_t)(info.bits / 8);
    uint64_t frames75 = (uint64_t)info.dataSize * 75 / bytesPerSecond;
    if (minutes)
        *minutes = (int)(frames75 / (75 * 60));
    if (seconds)
        *seconds = (int)(frames75 / 75 % 60);
    if (frames)
        *frames = (int)(frames75 % 75);
    return true;
}

uint32_t platCd_GetAuxVolume() { return gCd.auxVolume; }

void platCd_SetAuxVolume(uint32_t volume)
{
    gCd.auxVolume = volume;
    ApplyVolume();
}
