/*
 * Keeps a process-wide map from a list's address to its shared ListGate, guarded by one mutex, so
 * any thread can look up a list's gate while it is registered.
 */
#include "ListGate.h"

#include <unordered_map>

namespace MORVEL_NS {

namespace {
struct Registry {
    std::mutex lock;
    std::unordered_map<const void*, std::shared_ptr<ListGate>> gates;
};

// Never destroyed: a list that outlives static destruction still unregisters safely.
Registry& TheRegistry()
{
    static auto* registry = new Registry;
    return *registry;
}
}  // namespace

std::shared_ptr<ListGate> FindListGate(const void* list)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    const auto found = registry.gates.find(list);
    // Returns a shared copy, so the gate stays alive for the caller even after the list
    // unregisters; an unknown address gives null.
    return found == registry.gates.end() ? nullptr : found->second;
}

void RegisterListGate(const void* list, std::shared_ptr<ListGate> gate)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // Registering the same address again replaces the earlier gate.
    registry.gates[list] = std::move(gate);
}

void UnregisterListGate(const void* list)
{
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    registry.gates.erase(list);
}

}  // namespace MORVEL_NS
