// What one frame of a render action may make the renderer do, whatever the scene holds: bytes
// of render targets drawn into, shader programs built, passes of stages drawn and pixels of
// foreground text made. The bounds of single fields keep each thing small; together, and many
// times over, they still multiply (128 stages of 32 passes, an 8192 x 8192 float target per
// attachment, any number of text foregrounds). So stages, frame-buffer objects, programs and
// foregrounds charge the frame before their work, and work that does not fit is skipped for that
// frame only, told once per container naming the budget.
#pragma once

#include "OSGBaseTypes.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace OSG
{

class FieldContainer;

class OSG_SYSTEM_DLLMAPPING FrameBudget
{
  public:
    enum Kind
    {
        TargetBytes, // bytes of render targets (textures without client pixels, render buffers)
        Programs,    // shader programs compiled and linked
        Passes,      // passes stages draw (a stage says how many it draws)
        TextPixels,  // pixels of text images foregrounds make and draw
        KindCount
    };

    // Defaults. Render targets may take half the memory the process can count on
    // (getMemoryTiedTargetBytes: as much as a scene file may have), or 320 bytes a pixel of the
    // window where that is more: the software renderer keeps its targets in the program's memory,
    // a GPU's memory cannot be asked portably, and a driver keeps what does not fit there in the
    // program's memory as well. What a view a user builds takes, measured at 1920 x 1080
    // (bench/colormapping): a colour-mapping stage 142 MiB (72 bytes a pixel), the HDR stage 101
    // and the splatting stage 443 (224 bytes a pixel); five colour-mapping stages 712 MiB, four
    // and an HDR stage 670, against 11.8 GiB on a machine of 23.5 GiB. 320 bytes a pixel keep a
    // view over three 4K screens with the splatting stage on any machine. 64 programs built a
    // frame (a stage builds up to 14 at its first frame; more are built in the frames after);
    // 512 passes (the splatting stage's 16 iterations with grid culling take 80; of a scene's 128
    // stages of 32 passes 15 are drawn); 16 million pixels of text (a statistics block takes
    // about 0.1).
    static constexpr UInt64 DefaultTargetBytesPerPixel = 320;
    static constexpr UInt64 DefaultPrograms            = 64;
    static constexpr UInt64 DefaultPasses              = 512;
    static constexpr UInt64 DefaultTextPixels          = UInt64(16) << 20;

    // The frame's time with shader programs (ProgramDrawTiming, where the guide's "What the window
    // bounds" gives what they stand on), in seconds of a free machine; a sanitized build's slower
    // helper gets those of builds times its factor (draws are the driver's). What one program's draws may take in a
    // frame: past it the program is refused for good (until its shaders change). What all
    // programs' draws of a frame may take: past it the rest of that frame draws with fixed
    // function. Both 10 s: a frame that holds longer leaves a viewer unanswering, and the heaviest
    // public programs take 6.6 s at their first frame at full HD. What the frame's builds (trials,
    // compiles and links) may take in processor time before the rest wait for a later frame: a
    // stage's fourteen programs take some 4 s, a hundred small ones on a cold cache some 15 s. A
    // build past SlowBuild seconds (an ordinary program's takes some 0.1 s, the heaviest public
    // one's 7 to 9 s) pauses builds for as long again.
    static constexpr double DefaultProgramDrawSeconds = 10;
    static constexpr double DefaultFrameDrawSeconds   = 10;
    static constexpr double DefaultFrameBuildSeconds  = 10;
    static constexpr double DefaultSlowBuildSeconds   = 5;

    // Half the memory the process can count on (Util::machineMemoryBytes: the machine's, or
    // its address-space limit where that is less), the least budget of render targets.
    static UInt64 getMemoryTiedTargetBytes();

    FrameBudget();

    // ---- the budget
    UInt64 getTargetBytesPerPixel() const { return _targetBytesPerPixel; }
    void   setTargetBytesPerPixel(UInt64 bytes) { _targetBytesPerPixel = bytes; }
    UInt64 getMinTargetBytes() const { return _minTargetBytes; }
    void   setMinTargetBytes(UInt64 bytes) { _minTargetBytes = bytes; }
    // Programs, passes and text pixels (not TargetBytes, which follows the window's size).
    UInt64 getLimit(Kind kind) const;
    void   setLimit(Kind kind, UInt64 limit);
    // The budget of `kind` in this frame (TargetBytes for the frame's window pixels).
    UInt64 getFrameLimit(Kind kind) const;
    // The seconds above (the defaults unless set).
    double getProgramDrawSeconds() const { return _programDrawLimit; }
    void   setProgramDrawSeconds(double seconds) { _programDrawLimit = seconds; }
    double getFrameDrawSeconds() const { return _frameDrawSeconds; }
    void   setFrameDrawSeconds(double seconds) { _frameDrawSeconds = seconds; }
    double getFrameBuildSeconds() const { return _frameBuildSeconds; }
    void   setFrameBuildSeconds(double seconds) { _frameBuildSeconds = seconds; }
    double getSlowBuildSeconds() const { return _slowBuildSeconds; }
    void   setSlowBuildSeconds(double seconds) { _slowBuildSeconds = seconds; }

    // ---- the frame
    // Starts a frame: nothing spent.
    void startFrame();
    // How many frames were started: tells one frame from the next.
    UInt64 getFrameSerial() const { return _frameSerial; }
    // The pixels of the window the frame is drawn into (sets the frame's target bytes).
    void   setFramePixels(UInt64 pixels) { _framePixels = pixels; }
    UInt64 getFramePixels() const { return _framePixels; }
    UInt64 getSpent(Kind kind) const { return kind < KindCount ? _spent[kind] : 0; }

    // Whether `amount` of `kind` still fits into the frame: then it is spent and true is
    // returned; otherwise nothing is spent, and `who` is told once (per container and kind)
    // that its work is skipped this frame, naming the budget.
    bool charge(const FieldContainer* who, Kind kind, UInt64 amount);
    // The same for the render targets `targets` of `who` (their `amount` of bytes together):
    // a target charged before in this frame is not charged again, so only the bytes of the
    // others, `amounts[i]` for `targets[i]`, count. All or none are charged.
    bool chargeTargets(const FieldContainer* who, const void* const* targets, const UInt64* amounts, UInt32 count);
    // Whether `target` was charged in this frame.
    bool isCharged(const void* target) const { return _charged.count(target) != 0; }

    // ---- the frame's time with shader programs
    // Adds `seconds` to what the draws of `program` took in this frame; what they took in all.
    double addDrawSeconds(const void* program, double seconds);
    // What the draws of all programs took in this frame.
    double getDrawSeconds() const { return _drawSeconds; }
    // What building programs (their trials, compiles and links) took in this frame, in processor
    // time.
    void   addBuildSeconds(double seconds) { _buildSeconds += seconds; }
    double getBuildSeconds() const { return _buildSeconds; }
    // Whether `spent` seconds of `what` ("drawing shader programs") are still within `limit`;
    // when not, `who` (named `name` in the line, its own description when empty) is told once
    // that its work is skipped in this frame, naming the limit.
    bool fitsSeconds(const FieldContainer* who, const char* what, double spent, double limit,
                     const std::string& name = std::string()) const;

    // "passes", "bytes of render targets" ...: what a kind counts, for messages.
    static const Char8* getKindName(Kind kind);

  private:
    // The amount is left out: told once while the text stays the same, a view over a scene
    // whose work changes a little from frame to frame is not told again every frame.
    void tellSkipped(const FieldContainer* who, Kind kind) const;

    UInt64                                  _targetBytesPerPixel;
    UInt64                                  _minTargetBytes;
    UInt64                                  _limits[KindCount];
    UInt64                                  _spent[KindCount];
    UInt64                                  _framePixels;
    std::unordered_set<const void*>         _charged;
    std::unordered_map<const void*, double> _programDrawSeconds;
    double                                  _drawSeconds       = 0;
    double                                  _buildSeconds      = 0;
    double                                  _programDrawLimit  = DefaultProgramDrawSeconds;
    double                                  _frameDrawSeconds  = DefaultFrameDrawSeconds;
    double                                  _frameBuildSeconds = DefaultFrameBuildSeconds;
    double                                  _slowBuildSeconds  = DefaultSlowBuildSeconds;
    UInt64                                  _frameSerial       = 0;
};

} // namespace OSG
