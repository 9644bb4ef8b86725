/*
 * Sets the QR style on the registry, then adds the code screen and the store screen under their
 * names.
 */
#include "desktop/screen_registry.h"
#include "desktop/screens/qr/qr_code_screen.h"
#include "desktop/screens/qr/qr_store_screen.h"
#include "theme/style_scope.h"

namespace veltaro {

void registerQrScreens(ScreenRegistry& registry)
{
    registry.setStyle(StyleScope::qr);
    registry.add<QrCodeScreen>(QStringLiteral("QrCodeScreen"));
    registry.add<QrStoreScreen>(QStringLiteral("QrStoreScreen"));
}

} // namespace veltaro
