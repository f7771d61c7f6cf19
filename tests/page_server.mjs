// SPDX-License-Identifier: MIT
// A web server on 127.0.0.1 for the page's folder, with the bad networks a
// page kept for use offline must live through: set `mode` to 'portal'
// (every path answers 200 with a login page, as a captive portal does),
// 'hang' (requests are taken and never answered), 'unavailable' (503
// everywhere) or 'down' (every connection is dropped, as with no network).
// `answer(name, {status, type, body})` gives one file another answer
// (null: its own again); `hold(name)` keeps answers for one file back
// until `release()`. Each answer sends the page's own
// Content-Security-Policy as a header, as a strict host would; `requests`
// lists the path and status of each.
import {existsSync, readFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {basename, extname, join} from 'node:path';

const kTypes = {
    '.html': 'text/html; charset=utf-8',
    '.css': 'text/css',
    '.js': 'text/javascript',
    '.wasm': 'application/wasm',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.webmanifest': 'application/manifest+json',
    '.tle': 'text/plain',
    '.csv': 'text/csv',
};

// What a captive portal answers for every path.
const kLoginPage =
    '<!DOCTYPE html><title>Log in</title><h1>Log in</h1><p>Log in to use this network.';

export async function startServer(pageDir)
{
    const policy = /http-equiv="Content-Security-Policy" content="([^"]+)"/
                       .exec(readFileSync(join(pageDir, 'index.html'), 'utf8'))
                       ?.[1];
    const state = {
        mode: 'serve',
        requests: [],  // {path, status} of every answer, in order
        answers: new Map(),
        held: null,
        holding: null,
        releaseHeld: null,
    };
    const hanging = new Set();
    const server = createServer(async (request, response) => {
        const path = new URL(request.url, 'http://localhost').pathname;
        if (state.mode === 'hang') {
            hanging.add(response);
            return;
        }
        if (state.mode === 'portal') {
            answer(response, path, 200, 'text/html', kLoginPage);
            return;
        }
        if (state.mode === 'unavailable') {
            answer(response, path, 503, 'text/html', '<!DOCTYPE html><title>Unavailable</title>');
            return;
        }
        const name = path === '/' ? 'index.html' : basename(path);
        const other = state.answers.get(name);
        if (other !== undefined) {
            answer(response, path, other.status, other.type, other.body);
            return;
        }
        const file = join(pageDir, name);
        if (!existsSync(file)) {
            answer(response, path, 404, 'text/plain', 'not found');
            return;
        }
        if (name === state.held)
            await state.holding;
        answer(response, path, 200, kTypes[extname(name)] ?? 'application/octet-stream',
               readFileSync(file));
    });
    function answer(response, path, status, type, body)
    {
        state.requests.push({path, status});
        const headers = {'content-type': type, 'cache-control': 'no-cache'};
        if (policy !== undefined)
            headers['content-security-policy'] = policy;
        response.writeHead(status, headers).end(body);
    }
    const sockets = new Set();
    server.on('connection', (socket) => {
        if (state.mode === 'down') {
            socket.destroy();
            return;
        }
        sockets.add(socket);
        socket.on('close', () => sockets.delete(socket));
    });
    await new Promise((started) => server.listen(0, '127.0.0.1', started));
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        get requests() { return state.requests; },
        set mode(mode) {
            state.mode = mode;
            this.dropConnections();  // kept-alive connections must meet the new mode too
        },
        answer(name, other) {
            if (other === null)
                state.answers.delete(name);
            else
                state.answers.set(name, other);
        },
        hold(name) {
            state.held = name;
            state.holding = new Promise((go) => { state.releaseHeld = go; });
        },
        release() {
            state.held = null;
            state.releaseHeld?.();
        },
        // Drops every connection, kept-alive ones and hanging ones too.
        dropConnections() {
            hanging.clear();
            for (const socket of sockets)
                socket.destroy();
        },
        async close() {
            this.release();
            this.dropConnections();
            await new Promise((closed) => server.close(closed));
        },
    };
}
