// Loads every sound the game uses, once at start-up, in the order the sound
// system keeps them. A file that fails to load is simply absent.
#pragma once

void LoadSounds();
