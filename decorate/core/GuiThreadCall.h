#pragma once
// Runs a call on the thread that owns a widget. From another thread the caller waits until it
// has run there, as a message sent to a window waited; on the owner's thread it runs at once.
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <type_traits>

namespace MORVEL_NS {

inline bool OnThreadOf(const QObject* object)
{
    return QThread::currentThread() == object->thread();
}

template <typename Fn>
auto CallOnThreadOf(const QObject* object, Fn fn) -> decltype(fn())
{
    auto* context = const_cast<QObject*>(object);
    if constexpr (std::is_void_v<decltype(fn())>) {
        QMetaObject::invokeMethod(context, fn, Qt::BlockingQueuedConnection);
    } else {
        decltype(fn()) result{};
        QMetaObject::invokeMethod(context, [&result, &fn] { result = fn(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

}  // namespace MORVEL_NS
