/*
 * Pins the text that BrokerMnemonic gives for an error code and the message that NetError builds
 * around it. The table mixes named codes with codes such as 10013 and 20003, for which the code's
 * own decimal digits are expected, so a lookup that gave empty text for them would be caught.
 */
#include "brokererror.h"

#include <gtest/gtest.h>

TEST(BrokerMnemonic, Table) {
    const std::pair<int, const char*> cases[] = {
        {10004, "WSAEINTR"},
        {10009, "WSAEBADF"},
        {10013, "10013"},
        {10014, "WSAEFAULT"},
        {10022, "WSAEINVAL"},
        {10024, "WSAEMFILE"},
        {10035, "WSAEWOULDBLOCK"},
        {10054, "WSAECONNRESET"},
        {10060, "WSAETIMEDOUT"},
        {10061, "WSAECONNREFUSED"},
        {10065, "WSAEHOSTUNREACH"},
        {10071, "WSAEREMOTE"},
        {10072, "10072"},
        {10091, "WSASYSNOTREADY"},
        {10093, "WSANOTINITIALISED"},
        {11001, "WSAHOST_NOT_FOUND"},
        {11004, "WSANO_DATA"},
        {11005, "11005"},
        {20002, "M Error - Use ^KTER"},
        {20003, "20003"},
        {20006, "RpcVersion cannot be empty.\rDefault is 0 (zero)."},
        {20008, "Server unable to read input data correctly."},
        {20201, "Remote procedure not registered to application."},
        {0, "0"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(BrokerMnemonic(code), text) << code;
}

TEST(BrokerMnemonic, NetErrorLayout) {
    // Code 10060 is in the table above, so the message must end in the same mnemonic, with CR LF
    // between its three lines.
    const EBrokerError e = NetError("recv", 10060);
    EXPECT_EQ(e.Message(), "Error encountered.\r\nFunction was: recv\r\nError was: WSAETIMEDOUT");
    EXPECT_EQ(e.Action, "recv");
    EXPECT_EQ(e.Code, 10060);
    EXPECT_EQ(e.Mnemonic, "WSAETIMEDOUT");
}
