// A small skeleton written out in full: an atlas of two regions and a skeleton of three bones,
// four slots (region, region, bounding box, weighted mesh), two skins, two events and two
// animations.
#pragma once

#include <memory>
#include <string>

#include "platform/skeleton/skeleton_atlas.h"
#include "platform/skeleton/skeleton_json.h"

// Gives the skeleton tests one known atlas and skeleton, read from text by the platform's own
// readers. The atlas is read first, because the skeleton reader looks up attachment regions in it;
// a test that wants broken input passes its own JSON and finds the reason in error. Expected
// values in the tests follow from these numbers: head starts at x 32 on a page 64 wide, so its u
// is 0.5.
inline const char* kSkelAtlasText = R"(
skel.png
size: 64,32
format: RGBA8888
filter: Linear,Linear
repeat: none
body
  rotate: false
  xy: 0, 0
  size: 32, 16
  orig: 32, 16
  offset: 0, 0
  index: -1
head
  rotate: false
  xy: 32, 0
  size: 16, 16
  orig: 16, 16
  offset: 0, 0
  index: -1
)";

// Tests edit this text by searching for exact pieces of it, so spacing and key order matter as
// well as values. The cape's vertices are weighted: a bone count, then bone index, x, y and weight
// for each bone. Its last vertex (2, 0, 10, 0, 0.5, 1, 10, 0, 0.5) is half root and half arm.
inline const char* kSkelJsonText = R"({
"skeleton": { "hash": "h", "spine": "3.8.99", "width": 64, "height": 64 },
"bones": [
  { "name": "root" },
  { "name": "arm", "parent": "root", "x": 10, "y": 4, "rotation": 90, "length": 20 },
  { "name": "hand", "parent": "arm", "x": 20, "scaleX": 2 }
],
"slots": [
  { "name": "body", "bone": "root", "attachment": "body" },
  { "name": "head", "bone": "hand", "attachment": "head", "color": "ff8040ff", "blend": "additive" },
  { "name": "hitbox", "bone": "arm", "attachment": "hitbox" },
  { "name": "cape", "bone": "root", "attachment": "cape" }
],
"skins": [
  { "name": "default", "attachments": {
    "body": { "body": { "width": 32, "height": 16 } },
    "head": { "head": { "x": 5, "width": 16, "height": 16 } },
    "hitbox": { "hitbox": { "type": "boundingbox", "vertexCount": 4,
                            "vertices": [ -5, -5, 5, -5, 5, 5, -5, 5 ] } },
    "cape": { "cape": { "type": "mesh", "path": "head", "uvs": [ 0, 0, 1, 0, 0, 1 ],
                        "triangles": [ 0, 1, 2 ],
                        "vertices": [ 1, 0, 0, 0, 1,  1, 1, 0, 0, 1,
                                      2, 0, 10, 0, 0.5, 1, 10, 0, 0.5 ] } }
  } },
  { "name": "alt", "attachments": {
    "head": { "head": { "path": "body", "width": 32, "height": 16 } }
  } }
],
"events": { "step": { "int": 7, "float": 0.5, "string": "thud" }, "beep": {} },
"animations": {
  "wave": {
    "bones": { "arm": { "rotate": [ { "time": 0, "angle": 0 }, { "time": 1, "angle": 90 } ] } },
    "events": [ { "time": 0.5, "name": "step" }, { "time": 1, "name": "beep", "string": "hi" } ]
  },
  "walk": {
    "bones": {
      "root": { "translate": [ { "time": 0 }, { "time": 2, "x": 20, "y": 10 } ] },
      "arm": { "rotate": [ { "value": 30 } ] }
    },
    "slots": { "head": {
      "attachment": [ { "time": 1, "name": null } ],
      "color": [ { "time": 0, "color": "ffffffff" }, { "time": 2, "color": "00000000" } ]
    } },
    "drawOrder": [ { "time": 0.5, "offsets": [ { "slot": "body", "offset": 2 } ] } ]
  }
}
})";

struct CSkelFixture {
    std::unique_ptr<CSkelAtlas> atlas;
    // Declared after the atlas, so it is destroyed before the atlas it was read against.
    std::unique_ptr<CSkelData> data;
    std::string error;

    CSkelFixture(const std::string& json = kSkelJsonText) {
        const std::string atlasText = kSkelAtlasText;
        atlas = SkelAtlas_Read(atlasText.data(), atlasText.size(), "", {}, &error);
        // If the atlas fails, data stays null and error keeps that reason, so checking data alone
        // covers both steps.
        if (atlas) data = SkelJson_Read(json.data(), json.size(), *atlas, &error);
    }
};
