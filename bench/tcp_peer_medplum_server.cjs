// The second peer for bench/run-tcp-bench: @medplum/hl7's MLLP server with a handler that replies
// with the request and then closes the connection.
//     NODE_PATH=<folder with @medplum/hl7> node tcp_peer_medplum_server.cjs PORT
// (runs until killed; prints "ready" once listening)
const { Hl7Server } = require('@medplum/hl7');

const server = new Hl7Server((connection) => {
    connection.addEventListener('message', (event) => {
        connection.send(event.message);
        connection.close().catch(() => {});
    });
    connection.addEventListener('error', () => {});
});
server.start(Number(process.argv[2])).then(() => console.log('ready'));
