#pragma once
// How the list's row operations reach the rows from any thread (see ListGate.h).
#include "CMorvelListCtrl.h"
#include "ListGate.h"
#include "ListModel.h"

namespace MORVEL_NS {

template <typename Result, typename Operation>
Result CMorvelListCtrl::RowCall(Result failure, Operation operation)
{
    // Nothing of the list is touched before its gate says it still exists.
    const std::shared_ptr<ListGate> gate = FindListGate(this);
    if (!gate)
        return failure;
    std::unique_lock lock(gate->lock);
    if (!gate->open)
        return failure;
    Result result = operation(*m_model);
    if (!gate->OnGuiThread()) {
        AskToPublish(*gate);
        return result;
    }
    lock.unlock();
    PublishChanges();
    return result;
}

template <typename Result, typename Operation>
Result CMorvelListCtrl::RowRead(Result failure, Operation operation) const
{
    const std::shared_ptr<ListGate> gate = FindListGate(this);
    if (!gate)
        return failure;
    std::lock_guard lock(gate->lock);
    if (!gate->open)
        return failure;
    return operation(static_cast<const ListModel&>(*m_model));
}

}  // namespace MORVEL_NS
