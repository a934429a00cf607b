// The engine's messages in the viewer: a message box with the stop icon (system-modal for
// "Out of Memory"), and the program's end after a fatal one.
#pragma once

void installViewerPresenter();
