#include "app/browser_state.h"

BrowserState state;
HINSTANCE appInstance = nullptr;
