#pragma once

namespace editor {

// Registers the pictures compiled into the editor library. A static library's resources are
// registered only when something asks for them, so every user calls this before the first use.
void registerResources();

} // namespace editor
