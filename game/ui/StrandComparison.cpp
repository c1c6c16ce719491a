/*
 * Marks the letters of the player's strand that the alignment with the target keeps. Copies of
 * both strands spare a new alignment while neither changes, and turning the setting off clears the
 * marks and forgets that state.
 */
#include "game/ui/StrandComparison.h"

#include "game/dna/DNANode.h"
#include "game/play/GMGame.h"
#include "game/progress/SaveData.h"
#include "game/puzzle/EditDistances.h"

void StrandComparison::Update(float) {
    GMGame* game = GMGame::Get();
    DNANode* player = game ? game->GetPlayerDNA() : nullptr;
    DNANode* target = game ? game->GetTargetDNA() : nullptr;
    if (!player || !target) {
        _shown = false;
        return;
    }
    // Without save data the comparison counts as switched on.
    const bool on = !SaveData::Main || SaveData::Main->CompareStrands;
    if (!on) {
        if (!player->GetKept().empty()) player->SetKept({});
        _shown = false;
        return;
    }
    // Worked out again only when a strand changes (a move, an undo, another level).
    if (_shown && player->GetDNA() == _player && target->GetDNA() == _target && !player->GetKept().empty())
        return;
    _player = player->GetDNA();
    _target = target->GetDNA();
    player->SetKept(levels::KeptLetters(_player, _target));
    _shown = true;
}
