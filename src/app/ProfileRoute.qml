import QtQuick
import Zefamo.Account
import Zefamo.Distribution

// The profile with the rows of the application's own updates (from the distribution feature, which
// the account feature does not know).
ProfilePage {
    distributionRows: Component { DistributionRows {} }
}
