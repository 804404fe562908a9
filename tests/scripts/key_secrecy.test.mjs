// A hostile page cannot learn the invoke key. The hooks of the end-to-end
// hostile page (tests/webapp/pages/t/hostile.js) are planted in the page's
// realm after the injected scripts ran, one route at a time, while the page
// sends commands over both transports; they record every string they can
// reach, and none of those may hold the key. Each route is shown live by the
// payload passing through it or by a page action of its own.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, test } from 'node:test';

import { Page, reply, settleTasks, VARIANTS } from './page.mjs';

const HOOKS = readFileSync(new URL('../webapp/pages/t/hostile.js', import.meta.url), 'utf8');

// Headers belongs to the test runner's own realm here, so hooks on it would
// outlive the page; the end-to-end test covers that route in the engine.
const SHARED_REALM_ROUTES = ['headers-methods'];

const TRANSPORTS = [
  { name: 'IPC scheme', server: () => reply('error', 'application/json', '"refused"'), posts: 0 },
  // The scheme request fails under the hooks, and the channel takes over.
  { name: 'message channel', server: () => { throw new TypeError('Load failed'); }, posts: 2 },
];

function routes(variant) {
  const page = new Page(variant);
  page.run(HOOKS);
  return [...page.run('velmoraHostile.routes')].filter((route) => !SHARED_REALM_ROUTES.includes(route));
}

function sentKeys(page) {
  return page.posted.length
    ? page.channelMessages.map((message) => message.__VELMORA_INVOKE_KEY__)
    : page.requests.map((request) => request.headers.find(([name]) => name === 'x-velmora-invoke-key')[1]);
}

describe('no page hook sees the invoke key', () => {
  for (const variant of VARIANTS) {
    for (const route of routes(variant)) {
      for (const transport of TRANSPORTS) {
        test(`${variant}, ${transport.name}: ${route}`, async () => {
          const page = new Page(variant, { server: transport.server });
          page.run(HOOKS);
          page.run(`velmoraHostile.plant([${JSON.stringify(route)}]);`);
          const payload = page.run(
            `({ marker: 'control-value', list: [1, 2], map: new Map([['a', 1]]) })`);
          const options = page.run(`({ headers: { 'X-Trace': 'control-value' } })`);
          page.bridge.invoke('plugin:window|start_dragging', payload, options).catch(() => {});
          await settleTasks();
          page.bridge.invoke('greet', payload).catch(() => {});
          await settleTasks();
          page.run(`velmoraHostile.control(${JSON.stringify(route)});`);
          page.run('velmoraHostile.remove();');

          assert.equal(page.posted.length, transport.posts, 'the commands took the transport meant');
          assert.ok(sentKeys(page).every((key) => key === page.invokeKey), 'the transport works');
          const seen = [...page.run(`velmoraHostile.seen[${JSON.stringify(route)}]`)];
          assert.ok(seen.some((text) => text.includes('control-value')), 'the hooks are live');
          assert.deepEqual(seen.filter((text) => text.includes(page.invokeKey)), [],
            'strings holding the invoke key reached a hook');
        });
      }
    }
  }
});
