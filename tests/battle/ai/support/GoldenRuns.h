#pragma once
// What the AI's golden runs share: the checked-in lines, the commander's
// per-side summary (a report of an unscripted run, no state of it) and one
// order node submitted at the first pass as the controls make it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../../../tools/battle_tool/OrderOption.h"
#include "../../../../tools/battle_tool/SessionRun.h"
#include "battle/units/BattleRecords.h"

namespace goldenruns {

inline std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline bool IsCommanderSummary(const std::string& line) {
    return line.rfind("side ", 0) == 0 &&
           (line.find(" commander: ") != std::string::npos || line.find(" teams: ") != std::string::npos);
}

// The order of `text` (battle_tool's --order form), built once the battle is
// set up and submitted at the first pass; `order` and `node` hold it in
// between and must outlive the run.
inline void SubmitOrderAtFirstPass(sessionrun::RunOptions& o, const std::string& text, orderoption::OrderRequest* order,
                                   std::unique_ptr<OrderNode>* node) {
    std::string why;
    EXPECT_TRUE(orderoption::ParseOrderOption(text, order, &why)) << why;
    o.checkFirstPass = [order, node](std::string* w) { return (*node = orderoption::BuildOrderNode(*order, w)) != nullptr; };
    o.atFirstPass = [node] { orderoption::SubmitNode(std::move(*node)); };
}

// The run in-process on battle records of its own, as a process of the
// tool has them: every line it prints (a run that fails is a test failure).
inline std::vector<std::string> RunInProcess(const sessionrun::RunOptions& o) {
    std::vector<std::string> lines;
    auto units = std::make_unique<BattleUnits>();
    BattleUnits* previous = SetCurrentBattleUnits(units.get());
    std::string error;
    const int code = sessionrun::RunBattle(
        o, {}, [&](const std::string& line) { lines.push_back(line); }, [&](const std::string& text) { error = text; });
    EXPECT_EQ(code, 0) << error;
    SetCurrentBattleUnits(previous);
    return lines;
}

}  // namespace goldenruns
