/*
 * Compares the player's strand with the target while a loss is on screen and hands the player's
 * node the changed letters and the gaps. The compared pair is kept, so the alignment is repeated
 * just when a strand changes. Once the loss state ends, the marks are cleared a single time.
 */
#include "game/ui/LossMarks.h"

#include "game/dna/DNANode.h"
#include "game/play/GMGame.h"
#include "game/puzzle/EditDistances.h"
#include "game/ui/UI.h"

void LossMarks::Update(float) {
    GMGame* game = GMGame::Get();
    UI* ui = UI::Get();
    DNANode* player = game ? game->GetPlayerDNA() : nullptr;
    DNANode* target = game ? game->GetTargetDNA() : nullptr;
    const bool lost = player && target && ui && ui->GetUIMode() == UI_MODE_GAME_OVER &&
                      !game->GetSolutionReplay() && game->GetEndPopup();
    if (!lost) {
        if (_shown && player) player->SetDifferences({}, {});
        _shown = false;
        return;
    }
    // Both nodes are non-null from here on, because `lost` needed them.
    if (_shown && player->GetDNA() == _player && target->GetDNA() == _target) return;
    _player = player->GetDNA();
    _target = target->GetDNA();
    levels::StrandDifferences differences = levels::DifferencesOf(_player, _target);
    player->SetDifferences(std::move(differences.changed), std::move(differences.missing));
    _shown = true;
}
