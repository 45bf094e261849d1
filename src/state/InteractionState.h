#pragma once

#include "math/Vector3.h"

struct Bone;
struct Model;

// What a left-button drag does to the selected bone.
enum DragMode : int { Heading = 0, Pitch = 1, Roll = 2, ScreenAligned = 3, TwoBoneIK = 4 };

// The name of each drag mode, indexed by its value.
extern const char* const dragModeNames[5];

// The one record of what the user has selected and how the scene is shown.
struct InteractionState {
  Model* currentModel = nullptr;
  int currentModelIndex = 0;
  Bone* selectedBone = nullptr;
  int selectedBoneIndex = 0;
  DragMode dragMode = Heading;
  double cameraYaw = 0.0;    // degrees
  double cameraPitch = 0.0;  // degrees
  double cameraDistance = 500.0;
  double fieldOfView = 45.0;  // degrees, the projection's vertical angle
  Vector3 clipPlanePosition{0.0, 0.0, -400.0};
  double clipPlaneAngleX = 0.0;  // radians
  double clipPlaneAngleZ = 0.0;  // radians
  bool supersampling = false;
  bool clipPlaneMode = false;
  bool softShadows = false;
  bool moveModelMode = false;
  bool wireframe = false;
  bool panelVisible = false;
  bool dragging = false;
  bool dragStartedWithRight = false;
  bool clickPending = false;  // the left press of this drag may still be a click
  int lastMouseX = 0;
  int lastMouseY = 0;
  double ikDistance = 0.0;
  char statusMessage[1024] = {};
  // Posing in the viewport.
  bool orbitCharacter = false;  // the camera turns about orbitCentre at cameraDistance from it
  Vector3 orbitCentre;          // scene coordinates: the current model's box centre
  // Where orbitCentre lay from the current model's position when it was last put on the box
  // centre: a motion that moves the model takes the centre along at that offset.
  Vector3 orbitCentreFromModel;
  double distanceBeforeOrbit = 500.0;  // the camera distance to go back to when the orbit ends
  bool feetPinned = false;             // turning the root or hip, or moving the model, keeps the feet
  bool jointLimits = false;            // edits keep a human character's bones in their ranges
  bool floorGrid = false;              // a grid is drawn on the floor y = 0
  bool readableOverlays = false;       // outlined status text and markers, readable over any picture
  bool reaching = false;               // this left drag moves the selected bone's tip to the pointer
  Vector3 reachPlanePoint;             // the tip when the reach began: the pointer moves in its plane
  double wheelBase = 0.0;              // the distance the wheel's notches count from
  int wheelNotches = 0;                // notches since then, positive away from the user
  double wheelResult = 0.0;            // the distance the wheel last set; another value starts afresh
  bool missedReach = false;            // this left drag began with Ctrl off every bone: it moves nothing
  // The pointer as of the last mouse or key-state message, and whether Ctrl was held then.
  bool pointerKnown = false;
  int pointerX = 0;
  int pointerY = 0;
  bool ctrlHeld = false;
  int hoveredBone = -1;  // the current model's bone under the pointer while Ctrl is held, else -1
};
