#pragma once

namespace engine {

// How the screen is turned. Landscape-left has the device's top to the left of the viewer.
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

}  // namespace engine
