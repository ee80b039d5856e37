#pragma once

// benchmark_main owns main(), so the application object that widgets need is made by the
// first benchmark that asks for it, offscreen unless the caller chose a platform.
void ensureApplication();
