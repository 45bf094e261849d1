#pragma once

#include "tools/SampleMesh.h"

// The mesh parts of the sample character, each built in its own bone's frame. The frames, as
// the bind pose turns them (the model's +x is the character's left, +y down, +z its back):
// - hip, torso, head: x to the left, y to the back, z up;
// - hair chain: x to the left, z along the ponytail, which sweeps back and then down;
// - arm and leg bones below the shoulder and the hip socket: x to the character's right,
//   y to the back, z down along the limb;
// - foot (boot2): x to the right, y down, z forward;
// - shoulder segments (arm1, arm2) and hip sockets (leg): z outwards from the body;
// - flap: x to the left, z forward from the pelvis to the belt; flap1 and flap2: x to the
//   left, y forward, z down.

// Lengths of the bones, in model units.
namespace sampleLength {
inline constexpr int torso = 150;
inline constexpr int head = 96;
inline constexpr int hair[5] = {35, 50, 55, 55, 50};
inline constexpr int clavicle = 38;
inline constexpr int shoulder = 16;
inline constexpr int upperArm = 94;
inline constexpr int forearm = 84;
inline constexpr int hand = 46;
inline constexpr int hipSocket = 28;
inline constexpr int thigh = 120;
inline constexpr int shin = 112;
inline constexpr int ankle = 24;
inline constexpr int foot = 40;
inline constexpr int beltDepth = 28;  // flap: from the pelvis axis to the front of the belt
inline constexpr int tabardTop = 66;
inline constexpr int tabardBottom = 60;
}  // namespace sampleLength

// Which side of the body a limb is on.
enum class Side { Left, Right };

// Colours of the character's materials, before lighting.
namespace sampleColour {
inline constexpr Rgb skin{236, 190, 158};
inline constexpr Rgb hair{150, 66, 36};
inline constexpr Rgb ribbon{196, 38, 50};
inline constexpr Rgb tunic{40, 104, 140};
inline constexpr Rgb shirt{228, 218, 194};
inline constexpr Rgb gold{210, 166, 66};
inline constexpr Rgb leather{128, 80, 44};
inline constexpr Rgb darkLeather{74, 46, 28};
inline constexpr Rgb sole{46, 32, 24};
inline constexpr Rgb trousers{64, 62, 88};
inline constexpr Rgb pauldron{156, 34, 42};
inline constexpr Rgb tabardBack{110, 24, 32};
inline constexpr Rgb brass{196, 156, 72};
inline constexpr Rgb strap{60, 40, 30};
inline constexpr Rgb lens{120, 215, 245};
inline constexpr Rgb ruby{235, 40, 64};
inline constexpr Rgb emerald{40, 220, 140};
}  // namespace sampleColour

void buildHead(SampleMesh& mesh);
void buildPonytailTie(SampleMesh& mesh);
// segment 1 .. 4: hair1 .. hair4; the last ends in ragged tips.
void buildPonytail(SampleMesh& mesh, int segment);

void buildTorso(SampleMesh& mesh);
// The pelvis and the belt sit at the tip of the hip bone, hipLength above its joint.
void buildPelvis(SampleMesh& mesh, int hipLength);

void buildClavicle(SampleMesh& mesh);
void buildPauldron(SampleMesh& mesh, Side side);
void buildUpperArm(SampleMesh& mesh);
void buildForearm(SampleMesh& mesh, Side side);
void buildHand(SampleMesh& mesh, Side side);

void buildHipSocket(SampleMesh& mesh);
void buildThigh(SampleMesh& mesh);
void buildShin(SampleMesh& mesh);
void buildAnkle(SampleMesh& mesh);
void buildFoot(SampleMesh& mesh);

void buildBuckle(SampleMesh& mesh);
void buildTabardTop(SampleMesh& mesh);
void buildTabardBottom(SampleMesh& mesh);
