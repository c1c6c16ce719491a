#pragma once

#include <cstdint>

// Fixed constants of the scramblers. Writers (the game, quarn-tool) and readers must agree on
// every value here, so they live in this one header; changing one makes existing files unreadable.
struct kvScramblerKeys {
    // Packed and scrambled files: byte i is XORed with the low 8 bits of (i + FILE_KEY).
    static constexpr uint8_t FILE_KEY = 0x5A;

    // Save block integrity bytes A to D start from these seeds (all different).
    static constexpr uint8_t SAVE_SEED_A = 0x3C;
    static constexpr uint8_t SAVE_SEED_B = 0xA7;
    static constexpr uint8_t SAVE_SEED_C = 0x61;
    static constexpr uint8_t SAVE_SEED_D = 0xD2;

    // kvEncryptedInt keeps (value XOR mask) in memory and in saves.
    static constexpr uint32_t ENCRYPTED_INT_MASK = 0x5EC7A3B1u;
};
