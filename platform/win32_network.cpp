// The machine's IPv4 addresses through the IP Helper, which is loaded only when asked for.
#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>

#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_handle.h"

namespace marquell {
namespace {

// NotifyAddrChange signals an event of ours: the change reaches the event loop's own wait, and no
// callback runs on another thread.
class Win32NetworkAddresses final : public NetworkAddresses {
 public:
  Win32NetworkAddresses()
      : module_(LoadLibraryExW(L"iphlpapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)),
        get_addresses_(module_function<decltype(&GetAdaptersAddresses)>(module_, "GetAdaptersAddresses")),
        notify_(module_function<decltype(&NotifyAddrChange)>(module_, "NotifyAddrChange")),
        cancel_(module_function<decltype(&CancelIPChangeNotify)>(module_, "CancelIPChangeNotify")),
        changed_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    watch_again();
  }
  ~Win32NetworkAddresses() override {
    if (watching_ && cancel_) cancel_(&overlapped_);
  }
  Win32NetworkAddresses(const Win32NetworkAddresses&) = delete;
  Win32NetworkAddresses& operator=(const Win32NetworkAddresses&) = delete;

  std::vector<Ipv4Address> ipv4_addresses() const override {
    std::vector<Ipv4Address> addresses;
    if (!get_addresses_) return addresses;
    constexpr ULONG FLAGS = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    std::unique_ptr<ULONGLONG[]> buffer;  // aligned for the structures
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int tries = 0; tries < 3 && result == ERROR_BUFFER_OVERFLOW; ++tries) {
      buffer = std::make_unique<ULONGLONG[]>(size / sizeof(ULONGLONG) + 1);  // fresh: a failed try is not kept
      result = get_addresses_(AF_INET, FLAGS, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.get()), &size);
    }
    if (result != NO_ERROR) return addresses;
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.get()); adapter; adapter = adapter->Next) {
      if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
      for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
        const SOCKADDR* address = unicast->Address.lpSockaddr;
        if (!address || address->sa_family != AF_INET) continue;
        const auto& bytes = reinterpret_cast<const SOCKADDR_IN*>(address)->sin_addr.S_un.S_un_b;
        addresses.push_back({bytes.s_b1, bytes.s_b2, bytes.s_b3, bytes.s_b4});
      }
    }
    return addresses;
  }

  WaitHandle change_handle() const override { return watching_ ? changed_.get() : nullptr; }

  void watch_again() override {
    overlapped_ = {};
    overlapped_.hEvent = changed_.get();
    HANDLE unused = nullptr;
    watching_ = notify_ && changed_ && notify_(&unused, &overlapped_) == ERROR_IO_PENDING;
  }

 private:
  UniqueModule module_;
  decltype(&GetAdaptersAddresses) get_addresses_;
  decltype(&NotifyAddrChange) notify_;
  decltype(&CancelIPChangeNotify) cancel_;
  UniqueKernelHandle changed_;
  OVERLAPPED overlapped_{};
  bool watching_ = false;
};

}  // namespace

std::unique_ptr<NetworkAddresses> SystemPlatform::open_network_addresses() {
  return std::make_unique<Win32NetworkAddresses>();
}

}  // namespace marquell
