#include "battle/ai/OrderLists.h"

#include <memory>
#include <vector>

namespace {
// Least form: the lists hold no orders until the command layer exists.
struct OrderNode {};
std::unique_ptr<std::vector<OrderNode>[]> gLists;
}  // namespace

void CreateOrderLists() {
    if (!gLists) gLists = std::make_unique<std::vector<OrderNode>[]>(4);
}

void FreeOrderLists() { gLists.reset(); }

bool OrderListsExist() { return gLists != nullptr; }
