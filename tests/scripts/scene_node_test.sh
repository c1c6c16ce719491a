#!/bin/sh
# scripts/scene-node on a small scene: what it finds for a tap, and what it must not find.
# Usage: scene_node_test.sh SCENE_NODE SCENE_JSON
node=$1
scene=$2
failed=0
# ARGUMENTS|OUTPUT|EXIT STATUS (the arguments after the dump, split at tabs)
while IFS='|' read -r args want status; do
    got=$(IFS='	'; "$node" "$scene" $args 2>&1)
    rc=$?
    [ "$got" = "$want" ] && [ "$rc" = "$status" ] ||
        { echo "scene-node $args: got \"$got\" (status $rc), want \"$want\" (status $status)"; failed=1; }
done <<TABLE
menu_btn/settings|120.5 7.5|0
settings|64 46.5|0
howtoplay||1
retry||1
number "5"|91.5 154|0
number "25"||1
lang_menu_right1|92 97|0
lang_menu_right1	?||0
closed/howtoplay	?||1
--text	Good! Tap ||0
--text	Good! Tap to confirm.||0
--text	Français||0
--text	Missing||1
TABLE
exit $failed
