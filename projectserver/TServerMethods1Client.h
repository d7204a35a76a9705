#pragma once

#include "platform/rpc/ClientProxy.h"
#include "platform/rpc/Command.h"
#include "platform/rpc/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zd {

namespace rpc {
class Connection;
}

// The project server's methods, one operation per method, each sending one remote call
// "TServerMethods1.<name>" over the connection. A method's command is created and prepared on
// its first call and serves every later one. Every call throws rpc::RpcError when it fails
// (connection lost, time limit passed, server error, unknown method); the proxy adds no
// handling of its own.
//
// Streams: an input stream is read to its end when the call is sent and its handle is then
// released, which frees a stream handed over as owned. A returned stream is empty for "no
// stream"; with the instance-owner flag true the proxy keeps it until the next call of the
// same method or its own destruction (the handle only borrows it), with the flag false the
// returned handle owns it and the caller frees it. The GetFile methods take an optional stream
// `into` that receives the bytes as they arrive (a file being written, say) instead of a new
// memory stream; the handle returned is then that stream, or empty when the server sent no
// stream.
class TServerMethods1Client : public rpc::ClientProxy {
public:
    // Instance owner true. Throws std::invalid_argument when `ADBXConnection` is null.
    explicit TServerMethods1Client(rpc::Connection* ADBXConnection);
    TServerMethods1Client(rpc::Connection* ADBXConnection, bool AInstanceOwner);
    ~TServerMethods1Client() override;

    std::string GetProjects();
    std::int32_t FileVersion(const std::string& ProjectID, std::int32_t FileNr);
    rpc::StreamHandle GetFile(const std::string& ProjectID, std::int32_t FileNr,
                              rpc::StreamHandle into = {});
    std::int32_t GetMobiel(const std::string& ProjectID);
    // Sends the current Naam and Versie and replaces them with the server's values.
    void GetMobielNaamVersie(const std::string& ProjectID, std::int32_t MobielNr, std::string& Naam,
                             std::int32_t& Versie);
    rpc::StreamHandle GetFileMobiel(const std::string& ProjectID, const std::string& Naam,
                                    std::int32_t MobielFileNr, rpc::StreamHandle into = {});
    std::int32_t GetTouch(const std::string& ProjectID);
    // Sends the current Naam and Versie and replaces them with the server's values.
    void GetTouchNaamVersie(const std::string& ProjectID, std::int32_t TouchNr, std::string& Naam,
                            std::int32_t& Versie);
    rpc::StreamHandle GetFileTouch(const std::string& ProjectID, const std::string& Naam,
                                   std::int32_t TouchFileNr, rpc::StreamHandle into = {});
    std::int32_t GetServerData(const std::string& ProjectID);
    // Sends the current Versie and replaces it with the server's value.
    void GetServerDataNaamVersie(const std::string& ProjectID, std::int32_t ServerDataNr,
                                 std::int32_t& Versie);
    rpc::StreamHandle GetFileServerData(const std::string& ProjectID, std::int32_t ServerDataFileNr,
                                        rpc::StreamHandle into = {});
    void PutFile(const std::string& ProjectID, std::int32_t FileNr, rpc::StreamHandle FileStream);
    void PutFileMobiel(const std::string& ProjectID, const std::string& Naam, std::int32_t FileNr,
                       rpc::StreamHandle FileStream);
    void PutFileTouch(const std::string& ProjectID, const std::string& Naam, std::int32_t FileNr,
                      rpc::StreamHandle FileStream);

    // The command of a method text such as "TServerMethods1.FileVersion", or null while that
    // method has not been called on this proxy.
    const rpc::Command* preparedCommand(std::string_view methodText) const;

private:
    std::unique_ptr<rpc::Command> FGetProjectsCommand;
    std::unique_ptr<rpc::Command> FFileVersionCommand;
    std::unique_ptr<rpc::Command> FGetFileCommand;
    std::unique_ptr<rpc::Command> FGetMobielCommand;
    std::unique_ptr<rpc::Command> FGetMobielNaamVersieCommand;
    std::unique_ptr<rpc::Command> FGetFileMobielCommand;
    std::unique_ptr<rpc::Command> FGetTouchCommand;
    std::unique_ptr<rpc::Command> FGetTouchNaamVersieCommand;
    std::unique_ptr<rpc::Command> FGetFileTouchCommand;
    std::unique_ptr<rpc::Command> FGetServerDataCommand;
    std::unique_ptr<rpc::Command> FGetServerDataNaamVersieCommand;
    std::unique_ptr<rpc::Command> FGetFileServerDataCommand;
    std::unique_ptr<rpc::Command> FPutFileCommand;
    std::unique_ptr<rpc::Command> FPutFileMobielCommand;
    std::unique_ptr<rpc::Command> FPutFileTouchCommand;
};

} // namespace zd
