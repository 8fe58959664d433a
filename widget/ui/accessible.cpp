#include "widget/ui/accessible.h"

#include <oleacc.h>

#include "platform/win32_delay_load.h"

namespace marquell::ui {
namespace {

// UI Automation's LiveSetting property, as MSAA annotations name it.
constexpr GUID LIVE_SETTING_PROPERTY = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr long ASSERTIVE = 2;

}  // namespace

// The client area of one window: name, description, value, role and state from the owner's
// facts; children, location, navigation, focus and the rest from the system's standard object.
class AccessibleObject final : public IAccessible {
 public:
  AccessibleObject(UniqueCom<IAccessible> standard, const Callback<AccessibleFacts()>* describe)
      : standard_(std::move(standard)), describe_(describe) {}

  // The owner is going: every later question is answered as for a vanished object.
  void disconnect() {
    describe_ = nullptr;
    standard_.reset();
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: clients call IAccessible through its vtable.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible: what the owner describes
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!is_self(child)) return forward(&IAccessible::get_accName, child, name);
    return text(&AccessibleFacts::name, name);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!is_self(child)) return forward(&IAccessible::get_accDescription, child, description);
    return text(&AccessibleFacts::description, description);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    if (!is_self(child)) return forward(&IAccessible::get_accValue, child, value);
    return text(&AccessibleFacts::value, value);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!is_self(child)) return forward(&IAccessible::get_accRole, child, role);
    if (!role) return E_INVALIDARG;
    if (!describe_) return RPC_E_DISCONNECTED;
    role->vt = VT_I4;
    role->lVal = (*describe_)().role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    const HRESULT result = forward(&IAccessible::get_accState, child, state);
    if (!is_self(child) || FAILED(result)) return result;
    if (state->vt != VT_I4) {
      VariantClear(state);
      state->vt = VT_I4;
      state->lVal = 0;
    }
    state->lVal |= (*describe_)().state;
    return S_OK;
  }

  // IAccessible: the system's standard object
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return forward(&IAccessible::get_accParent, parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return forward(&IAccessible::get_accChildCount, count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return forward(&IAccessible::get_accChild, child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return forward(&IAccessible::get_accHelp, child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return forward(&IAccessible::get_accHelpTopic, file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return forward(&IAccessible::get_accKeyboardShortcut, child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return forward(&IAccessible::get_accFocus, child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return forward(&IAccessible::get_accSelection, children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return forward(&IAccessible::get_accDefaultAction, child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return forward(&IAccessible::accSelect, flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    return forward(&IAccessible::accLocation, left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return forward(&IAccessible::accNavigate, direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long left, long top, VARIANT* child) override {
    return forward(&IAccessible::accHitTest, left, top, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return forward(&IAccessible::accDoDefaultAction, child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~AccessibleObject() = default;

  static bool is_self(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

  template <typename... Parameters, typename... Arguments>
  HRESULT forward(HRESULT (STDMETHODCALLTYPE IAccessible::*method)(Parameters...), Arguments... arguments) {
    if (!standard_) return RPC_E_DISCONNECTED;
    return (standard_.get()->*method)(arguments...);
  }

  HRESULT text(std::wstring AccessibleFacts::*field, BSTR* out) const {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!describe_) return RPC_E_DISCONNECTED;
    const std::wstring value = (*describe_)().*field;
    if (value.empty()) return S_FALSE;
    *out = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  ULONG references_ = 1;
  UniqueCom<IAccessible> standard_;
  const Callback<AccessibleFacts()>* describe_;
};

ComApartment::ComApartment() : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComApartment::~ComApartment() {
  if (initialized_) CoUninitialize();
}

Accessible::Accessible(HWND window, Callback<AccessibleFacts()> describe)
    : window_(window), describe_(std::move(describe)) {}

Accessible::~Accessible() {
  if (annotations_) {
    MSAAPROPID property = LIVE_SETTING_PROPERTY;
    annotations_.get()->ClearHwndProps(window_, OBJID_CLIENT, CHILDID_SELF, &property, 1);
  }
  if (object_) object_.get()->disconnect();
}

DWORD Accessible::join_apartment() {
  if (!apartment_) {
    if (const DWORD error = load_delay_loaded_dlls()) return error;
    apartment_.emplace();
  }
  return 0;
}

void Accessible::announce() {
  IAccPropServices* services = nullptr;
  if (join_apartment() == 0 && !annotations_ && SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                                  IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
    UniqueCom<IAccPropServices> owned(services);
    VARIANT assertive{};
    assertive.vt = VT_I4;
    assertive.lVal = ASSERTIVE;
    if (SUCCEEDED(services->SetHwndProp(window_, OBJID_CLIENT, CHILDID_SELF, LIVE_SETTING_PROPERTY, assertive))) {
      annotations_ = std::move(owned);
    }
  }
  notify(EVENT_SYSTEM_ALERT);
  notify(EVENT_OBJECT_LIVEREGIONCHANGED);
}

LRESULT Accessible::answer(WPARAM wparam, LPARAM lparam) {
  if (static_cast<LONG>(lparam) != OBJID_CLIENT) return DefWindowProcW(window_, WM_GETOBJECT, wparam, lparam);
  // The screen reader gets the error, as a failed LresultFromObject gives it.
  if (const DWORD error = join_apartment()) return HRESULT_FROM_WIN32(error);
  if (!object_) {
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(window_, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard)))) {
      return DefWindowProcW(window_, WM_GETOBJECT, wparam, lparam);
    }
    object_.reset(new AccessibleObject(UniqueCom<IAccessible>(standard), &describe_));
  }
  return LresultFromObject(__uuidof(IAccessible), wparam, static_cast<IAccessible*>(object_.get()));
}

void Accessible::notify(DWORD event) const { NotifyWinEvent(event, window_, OBJID_CLIENT, CHILDID_SELF); }

std::wstring without_mnemonic(std::wstring_view text) {
  std::wstring plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

}  // namespace marquell::ui
