#pragma once
// The layers below the game never call up into it; where one must reach the
// game's parts at a fixed point of its own work, it offers a hook. This
// points every such hook at the game's parts, once, first thing at start-up.
void shell_install_hooks();
